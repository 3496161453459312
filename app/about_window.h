// The about window "关于...".
#pragma once
#include "platform/runtime/window.h"

extern const WindowTemplate AboutWindow;

void OnAboutClick();
void OnAboutWindowCreated();
