// The kit's message box.
#pragma once
#include <cstdint>
#include <string>

// A modal box with the title, the text and the single button "确定" (button code 0);
// returns when it is closed.
int32_t exui_xinxikuangEX_qitamingling(const std::string& text, int32_t buttons,
                                       const std::string& title);
