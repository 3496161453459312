#include "app/auto_mark.h"

// The marking is not built yet.
DWORD WINAPI AutoMarkThreadProc(LPVOID) { return 0; }
void AutoMark() {}
