// Whole-file operations of the run time, on names relative to the current directory.
#pragma once
#include <string>

#include "platform/runtime/text.h"

// True when something of that name exists (FindFirstFileA finds it).
bool FileExists(const std::string& name);

// All bytes of the file; none when it cannot be opened for reading.
Bytes ReadFileBytes(const std::string& name);

// Creates the file or empties an existing one and writes the bytes; true when all were written.
bool WriteFileBytes(const std::string& name, const Bytes& bytes);

// Deletes the file (DeleteFileA); true when it was deleted.
bool RemoveFile(const std::string& name);
