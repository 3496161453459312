// The configuration window "配置": edits and saves the seven values.
#pragma once
#include "platform/runtime/window.h"

extern const WindowTemplate ConfigWindow;

void OnConfigureClick();
void OnConfigWindowCreated();
void OnSaveClick();
