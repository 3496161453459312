// Times the working table's two heavy uses on a real file: an analysis appending a full board
// of safe cells, and a sweep taking them one by one at random (pick, read, delete, purge).
#include <windows.h>

#include <cstdio>
#include <random>

#include "platform/tablestore/table_store.h"
#include "tests/support/test_support.h"

namespace {

double Milliseconds(LARGE_INTEGER from, LARGE_INTEGER to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return 1000.0 * static_cast<double>(to.QuadPart - from.QuadPart) / frequency.QuadPart;
}

}  // namespace

int main() {
  TempFolder folder(true);
  const std::vector<FieldInf> fields = {{"X", FieldType::Integer, 20},
                                        {"Y", FieldType::Integer, 20}};
  std::printf("%8s %14s %14s %16s\n", "records", "append (ms)", "sweep (ms)", "per pass (us)");
  for (int32_t records : {90, 720, 2880}) {
    TableStore store;
    const std::string name = "bench" + std::to_string(records);
    store.CreateTable(name, fields);
    store.OpenTable(name);
    LARGE_INTEGER t0, t1, t2;
    QueryPerformanceCounter(&t0);
    for (int32_t i = 0; i < records; ++i) {
      store.AddBlankRecord();
      store.WriteField("X", i % 30 + 1);
      store.WriteField("Y", i / 30 + 1);
    }
    QueryPerformanceCounter(&t1);
    std::mt19937 random(1);
    while (store.GetRecordCount() > 0) {
      store.WithLock([&] {
        store.GoToRecord(static_cast<int32_t>(random() % store.GetRecordCount()) + 1);
        FieldValueToInt32(store.ReadField("X"));
        FieldValueToInt32(store.ReadField("Y"));
        store.DeleteRecord();
        store.PurgeDeletedRecords();
      });
    }
    QueryPerformanceCounter(&t2);
    std::printf("%8d %14.1f %14.1f %16.1f\n", records, Milliseconds(t0, t1), Milliseconds(t1, t2),
                1000.0 * Milliseconds(t1, t2) / records);
  }
  return 0;
}
