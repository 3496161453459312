#include "app/analysed_game.h"

#include <cstdint>
#include <mutex>

#include "platform/runtime/program.h"

AnalysedGameApi g_analysedGameApi = {::OpenProcess, ::WaitForSingleObject,
                                     ::RegisterWaitForSingleObject, ::UnregisterWaitEx,
                                     ::CloseHandle};

std::atomic<ProcessId> g_processId{0};

namespace {

// The hold and its wait. Taken by the presses' threads for a look at the process, so it is
// never closed under one; no lock is taken inside the wait's callback.
std::mutex g_holdLock;
HANDLE g_process = nullptr;  // under g_holdLock
HANDLE g_wait = nullptr;     // under g_holdLock

// Which hold a notice of an end belongs to: one that arrives after the next analysis took
// another game is not about it. Touched on the UI thread only.
uintptr_t g_holdNumber = 0;
void (*g_onEnded)() = nullptr;

void CALLBACK OnProcessEnded(PVOID context, BOOLEAN) {
  const uintptr_t holdNumber = reinterpret_cast<uintptr_t>(context);
  // Posted, not sent: letting a hold go waits for this callback on the UI thread.
  PostToUiThread([holdNumber] {
    if (holdNumber == g_holdNumber && g_onEnded != nullptr) g_onEnded();
  });
}

void LetGo() {
  std::lock_guard<std::mutex> hold(g_holdLock);
  // INVALID_HANDLE_VALUE: returns only when a callback already running has finished.
  if (g_wait != nullptr) g_analysedGameApi.UnregisterWaitEx(g_wait, INVALID_HANDLE_VALUE);
  if (g_process != nullptr) g_analysedGameApi.CloseHandle(g_process);
  g_wait = nullptr;
  g_process = nullptr;
  g_processId = 0;
}

}  // namespace

void HoldAnalysedGame(ProcessId process, void (*onEnded)()) {
  LetGo();
  ++g_holdNumber;
  g_onEnded = onEnded;
  if (process == 0) return;
  std::lock_guard<std::mutex> hold(g_holdLock);
  g_processId = process;
  // SYNCHRONIZE alone: enough to keep the process object (and with it its id) and to wait for
  // its end, and granted even where reading its memory is not.
  g_process = g_analysedGameApi.OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(process));
  if (g_process == nullptr) return;
  if (!g_analysedGameApi.RegisterWaitForSingleObject(&g_wait, g_process, OnProcessEnded,
                                                     reinterpret_cast<PVOID>(g_holdNumber),
                                                     INFINITE, WT_EXECUTEONLYONCE)) {
    g_wait = nullptr;  // its end is then noticed at the next use only
  }
}

bool AnalysedGameEnded() {
  std::lock_guard<std::mutex> hold(g_holdLock);
  if (g_processId == 0) return false;
  return g_process == nullptr ||
         g_analysedGameApi.WaitForSingleObject(g_process, 0) != WAIT_TIMEOUT;
}

void ReleaseAnalysedGame() {
  LetGo();
  ++g_holdNumber;
  g_onEnded = nullptr;
}
