// The seven configuration values and the file "alink.ini" that holds them.
#pragma once
#include <cstdint>
#include <string>

// A value held as text: hexadecimal digits with or without a leading "0x".
using HexValueText = std::string;

struct Configuration {
  HexValueText HeightAddress;
  HexValueText WidthAddress;
  HexValueText BoardBase;
  HexValueText MineCountAddress;
  HexValueText BorderValue;
  HexValueText SafeValue;
  HexValueText TimerAddress;
};

constexpr int CONFIG_LINE_COUNT = 7;
extern const char DEFAULT_CONFIGURATION[];
extern const char CONFIG_FILE_NAME[];

// Empty until the main window has loaded the file; read and written on the UI thread only.
extern Configuration g_config;

// Field n of a configuration, n from 1 to CONFIG_LINE_COUNT, in the order of the file's lines.
HexValueText& ConfigurationField(Configuration& config, int n);

// Fills g_config from "alink.ini"; a missing file or one of fewer than seven lines is
// replaced by the defaults, which are then read back. Never reports anything.
void LoadConfiguration();

// Rewrites "alink.ini" with the defaults and loads whatever the file then holds.
void WriteDefaultConfiguration();

// The number of a value: its hexadecimal digits after a leading "0x" (which is added when
// missing), up to the first byte that is no digit; 0 when nothing parses.
int32_t ParseHexText(const HexValueText& value);

// Empties the seven texts at program end.
void ReleaseConfiguration();
