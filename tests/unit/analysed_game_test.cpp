#include "app/analysed_game.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/ui_thread.h"
#include "tests/support/test_support.h"

namespace {

// Every call of the hold, in order, as text; the handles are numbered by the fake.
std::vector<std::string> g_calls;
bool g_openFails = false;
bool g_ended = false;
WAITORTIMERCALLBACK g_callback = nullptr;
std::vector<PVOID> g_contexts;  // of every wait registered, in order

HANDLE Numbered(uintptr_t n) { return reinterpret_cast<HANDLE>(n); }
std::string Name(HANDLE h) { return std::to_string(reinterpret_cast<uintptr_t>(h)); }

HANDLE WINAPI FakeOpen(DWORD access, BOOL inherit, DWORD id) {
  g_calls.push_back("open " + std::to_string(access) + " " + std::to_string(inherit) + " " +
                    std::to_string(id));
  return g_openFails ? nullptr : Numbered(100 + id);
}
DWORD WINAPI FakeWait(HANDLE h, DWORD) {
  g_calls.push_back("wait " + Name(h));
  return g_ended ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}
BOOL WINAPI FakeRegister(PHANDLE wait, HANDLE h, WAITORTIMERCALLBACK callback, PVOID context,
                         ULONG ms, ULONG flags) {
  g_calls.push_back("register " + Name(h) + " " + std::to_string(ms) + " " + std::to_string(flags));
  *wait = Numbered(500 + g_contexts.size());
  g_callback = callback;
  g_contexts.push_back(context);
  return TRUE;
}
BOOL WINAPI FakeUnregister(HANDLE wait, HANDLE completion) {
  g_calls.push_back("unregister " + Name(wait) +
                    (completion == INVALID_HANDLE_VALUE ? " after its callback" : " at once"));
  return TRUE;
}
BOOL WINAPI FakeClose(HANDLE h) {
  g_calls.push_back("close " + Name(h));
  return TRUE;
}

int g_noticed = 0;
void Noticed() { ++g_noticed; }

class AnalysedGame : public ::testing::Test {
 protected:
  void SetUp() override {
    BindUiThread();  // the notice reaches the program through its UI thread
    saved_ = g_analysedGameApi;
    g_analysedGameApi = {FakeOpen, FakeWait, FakeRegister, FakeUnregister, FakeClose};
    g_calls.clear();
    g_contexts.clear();
    g_openFails = false;
    g_ended = false;
    g_noticed = 0;
  }
  void TearDown() override {
    ReleaseAnalysedGame();
    g_analysedGameApi = saved_;
  }

  AnalysedGameApi saved_{};
};

TEST_F(AnalysedGame, HoldsTheProcessFromTheAnalysisToTheNextAndWaitsForItsEnd) {
  HoldAnalysedGame(7, Noticed);
  EXPECT_EQ(g_processId, 7);
  EXPECT_FALSE(AnalysedGameEnded());
  HoldAnalysedGame(9, Noticed);
  const std::vector<std::string> expected = {
      "open " + std::to_string(SYNCHRONIZE) + " 0 7",
      "register 107 " + std::to_string(INFINITE) + " " + std::to_string(WT_EXECUTEONLYONCE),
      "wait 107",
      // The wait is gone, its callback finished, before the handle it waits on is closed.
      "unregister 500 after its callback",
      "close 107",
      "open " + std::to_string(SYNCHRONIZE) + " 0 9",
      "register 109 " + std::to_string(INFINITE) + " " + std::to_string(WT_EXECUTEONLYONCE),
  };
  EXPECT_EQ(g_calls, expected);
  EXPECT_EQ(g_processId, 9);
}

TEST_F(AnalysedGame, EndedOnlyWhenItsProcessHasEndedOrCouldNotBeHeld) {
  EXPECT_FALSE(AnalysedGameEnded()) << "no game yet";
  HoldAnalysedGame(7, Noticed);
  g_ended = true;
  EXPECT_TRUE(AnalysedGameEnded()) << "before the notice has come";
  g_openFails = true;
  HoldAnalysedGame(8, Noticed);
  EXPECT_EQ(g_processId, 8);
  EXPECT_TRUE(AnalysedGameEnded()) << "a process that cannot be held may be anyone's by now";
  HoldAnalysedGame(0, Noticed);
  EXPECT_FALSE(AnalysedGameEnded());
}

TEST_F(AnalysedGame, TheEndIsNoticedOnTheUiThreadForTheGameHeldOnly) {
  HoldAnalysedGame(7, Noticed);
  HoldAnalysedGame(9, Noticed);
  // The waits' callbacks as the system runs them: a late one of the first game, then the
  // second's. Their notices reach the UI thread in this order.
  g_callback(g_contexts[0], FALSE);
  g_callback(g_contexts[1], FALSE);
  EXPECT_EQ(g_noticed, 0) << "told off the UI thread";
  ASSERT_TRUE(WaitFor([] { return g_noticed >= 1; }));
  EXPECT_EQ(g_noticed, 1);
}

}  // namespace
