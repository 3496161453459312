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

// Deletes and purges every record of the current table, as a finished sweep leaves it.
void EmptyWorkingTable();

// Makes the working table current and empty before a walk. The first time it deletes an
// earlier "link.EDB", creates the table afresh and opens it; afterwards the table is still
// open and is emptied. False when the table is not current or not empty: nothing may be
// recorded then, as the records would mix with a file or a board that is not this one.
bool PrepareWorkingTable();

// The cell's centre in the target window's client coordinates, from the globals as they are now.
ScreenPoint CellPoint(const SafeCell& cell);
