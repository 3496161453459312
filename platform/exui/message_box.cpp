#include "platform/exui/message_box.h"

// The kit's box is not built yet.
int32_t exui_xinxikuangEX_qitamingling(const std::string&, int32_t, const std::string&) { return 0; }
