// Why a file of the program could not be written, in the user's words: shared by the save of
// "alink.ini" and the making of "link.EDB", so that both name the same causes alike.
#pragma once
#include <cstdint>
#include <string>

// The cause of the error that writing the named file gave (GetLastError), for a message:
// another program holds it, no write permission, a full disk, or a folder of that name; else
// the system's error code.
std::string WriteFailureReason(const std::string& name, uint32_t error);
