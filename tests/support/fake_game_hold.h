// Stands in for the hold on the analysed game, so that a test can make any process id the
// analysed game, running or ended, with no process behind it.
#pragma once
#include <atomic>

#include "app/analysed_game.h"

class FakeGameHold {
 public:
  FakeGameHold() : saved_(g_analysedGameApi) {
    g_analysedGameApi = {Open, Wait, Register, Unregister, Close};
  }
  ~FakeGameHold() {
    ReleaseAnalysedGame();
    g_analysedGameApi = saved_;
  }
  FakeGameHold(const FakeGameHold&) = delete;
  FakeGameHold& operator=(const FakeGameHold&) = delete;

  // Makes the process the analysed game, running.
  void Hold(ProcessId process, void (*onEnded)() = nullptr) {
    State().running = true;
    HoldAnalysedGame(process, onEnded);
  }
  // Its process ends, and the wait for it fires as Windows fires it.
  void End() {
    State().running = false;
    if (State().callback != nullptr) State().callback(State().context, FALSE);
  }

 private:
  struct Shared {
    std::atomic<bool> running{true};
    WAITORTIMERCALLBACK callback = nullptr;
    PVOID context = nullptr;
  };
  static Shared& State() {
    static Shared state;
    return state;
  }
  static HANDLE Handle() { return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(0x5A50)); }

  static HANDLE WINAPI Open(DWORD, BOOL, DWORD) { return Handle(); }
  static DWORD WINAPI Wait(HANDLE, DWORD) { return State().running ? WAIT_TIMEOUT : WAIT_OBJECT_0; }
  static BOOL WINAPI Register(PHANDLE wait, HANDLE, WAITORTIMERCALLBACK callback, PVOID context,
                              ULONG, ULONG) {
    *wait = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(0x5A54));
    State().callback = callback;
    State().context = context;
    return TRUE;
  }
  static BOOL WINAPI Unregister(HANDLE, HANDLE) {
    State().callback = nullptr;
    return TRUE;
  }
  static BOOL WINAPI Close(HANDLE) { return TRUE; }

  AnalysedGameApi saved_;
};
