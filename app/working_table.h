// The working table "link" of safe cells, and where a cell lies in the game window.
#pragma once
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "common/types.h"
#include "platform/tablestore/table_store.h"

extern const char SAFE_CELL_TABLE[];  // "link"
extern const char SAFE_CELL_FILE[];   // "link.EDB"

// The fields X and Y, 32-bit integers, in this order.
std::vector<FieldInf> SafeCellFieldList();

// Written by the analysis and by every F1/F2 press, read for every cell on other threads.
extern std::atomic<int32_t> g_cellPitch;
extern std::atomic<HWND> g_targetWindow;
extern std::atomic<int32_t> g_firstCellX;
extern std::atomic<int32_t> g_firstCellY;

// Deletes and purges every record of the current table, as a finished sweep leaves it; false
// when the store would not let them all go.
bool EmptyWorkingTable();

// Leaves no record for F1 or F2 to act on: empties the table, or, when it cannot be emptied,
// closes it, so that the next analysis makes it afresh. The file keeps what it held, as it does
// after every analysis: nothing reads it but the table open here, and every analysis deletes it
// and makes it anew.
void DiscardWorkingTableRecords();

// How long another program's brief hold on "link.EDB" (a virus scanner, an indexer, a sync
// client opening a file just written) is waited out, a delete of it left pending by that hold
// included.
constexpr DWORD kTableRetryMs = 2000;

// Whether making "link.EDB" may succeed if tried again a moment later, after it failed with the
// error: when another program holds the file (a sharing or a lock violation), or when a delete
// of it is pending until that program lets go (Windows then refuses the name as access denied:
// the file is still there, but no open can have it). A full disk, a folder of that name or a
// folder without write permission stay as they are: waiting would not help. Under Wine a
// delete in a read-only folder succeeds and leaves the file as it was: no delete is pending,
// and the access denied that follows is the folder's.
bool HoldMayEnd(DWORD error);

// Makes the working table current and empty before a walk. The first time it deletes an
// earlier "link.EDB" and creates the table afresh, held from the open that made it; afterwards
// the table is still open and is emptied, or made afresh when it cannot be. A hold by another
// program is retried for up to kTableRetryMs with window messages running meanwhile, so this
// runs on the UI thread. ERROR_SUCCESS when the table is current and empty; else the error that
// making it gave (ERROR_DELETE_PENDING for a pending delete that outlasted the wait), and
// nothing may be recorded, as the records would mix with a file or a board that is not this one.
DWORD PrepareWorkingTable();

// An analysis and the F1/F2 presses take turns at the working table, so a press never sweeps or
// marks a table that a walk is filling. A press that comes during an analysis leaves the table
// alone: BeginPressTurn is false then, and EndPressTurn must follow only a true one.
bool BeginPressTurn();
void EndPressTurn();
// Closes the table to presses, then waits for those already running to end, with window
// messages running meanwhile (on the UI thread: a press logs through it). False, with nothing
// changed, while an analysis holds the turn: a click let through by its waits must not start
// another inside it, whose end would open the table to presses while the first still fills it.
// EndAnalysisTurn must follow only a true one.
bool BeginAnalysisTurn();
void EndAnalysisTurn();
bool AnalysisRunning();

// For F1 and F2, which act on the analysed game alone: when the cursor lies in the client area
// of a window of that game, makes the window the target and the cursor the first cell's centre.
// False otherwise, with the placement as it was, so a press still running keeps its window.
bool PlaceAtCursorOnTheGame();

// The cell's centre in the target window's client coordinates, from the globals as they are now.
ScreenPoint CellPoint(const SafeCell& cell);
