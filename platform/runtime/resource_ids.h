// The icons the run time and its control kit load from the program's own module. The
// program's resource script includes this header and supplies an icon under each id; macros,
// because the resource compiler reads them too.
#pragma once

// The program's icon: every window's icon unless its template names another.
#define PROGRAM_ICON 1

// The pictures of ButtonPicture::Sweep, Clock, Gear and Info.
#define SWEEP_PICTURE_ICON 101
#define CLOCK_PICTURE_ICON 102
#define GEAR_PICTURE_ICON 103
#define INFO_PICTURE_ICON 104
