// The game the last analysis found: that one process, not a number that another may be given
// later. It is held from the analysis until the next one, so Windows gives its id to no other
// process meanwhile, and its end is noticed. F1, F2 and "时间归零" act on it only while it runs.
#pragma once
#include <windows.h>

#include <atomic>

#include "app/game_process.h"

// The Windows calls of the hold and of the wait for its end; tests stand in for them.
struct AnalysedGameApi {
  decltype(&::OpenProcess) OpenProcess;
  decltype(&::WaitForSingleObject) WaitForSingleObject;
  decltype(&::RegisterWaitForSingleObject) RegisterWaitForSingleObject;
  decltype(&::UnregisterWaitEx) UnregisterWaitEx;
  decltype(&::CloseHandle) CloseHandle;
};
extern AnalysedGameApi g_analysedGameApi;  // the real functions

// The analysed game's id as the lookup gave it, 0 when there is none. Written only by
// HoldAnalysedGame; read by the presses' threads.
extern std::atomic<ProcessId> g_processId;

// Makes the process (0: none) the analysed game, letting the one before go. When it ends,
// onEnded runs on the UI thread, unless another game has been taken by then. A process that
// cannot be held counts as ended from the start. On the UI thread.
void HoldAnalysedGame(ProcessId process, void (*onEnded)());

// True when there is an analysed game and its process has ended (or could not be held): also
// before onEnded has run. From any thread.
bool AnalysedGameEnded();

// Lets the game go, as at the program's end; g_processId becomes 0.
void ReleaseAnalysedGame();
