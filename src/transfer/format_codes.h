// Transfer format codes: how the bytes on the wire relate to the file on
// disk. Inside the engine a format is a small integer (0 none, 1 to 14, 9
// asks for the format to be detected); menus, Apple events and stored
// settings use a four-character format command. Conversions never fail:
// invalid input is written to the transcript or logged and mapped to binary
// data.
#pragma once

#include "types/abstract_type.h"

#include <cstdint>
#include <string>

inline constexpr int kFormatNone = 0;
inline constexpr int kFormatText = 1;
inline constexpr int kFormatText2 = 2;
inline constexpr int kFormatMacBinaryIII = 3;
inline constexpr int kFormatBinary = 4;
inline constexpr int kFormatBinHex = 5;
inline constexpr int kFormatAppleSingle = 6;
inline constexpr int kFormatMacHost = 7;
inline constexpr int kFormatMacBinary2 = 8;
inline constexpr int AUTOMATIC_FORMAT = 9;
inline constexpr int kFormatMacBinary = 10;
inline constexpr int kFormatStuffItX = 11;
inline constexpr int kFormatGzip = 12;
inline constexpr int kFormatZip = 13;
inline constexpr int kFormatTarGzip = 14;

// A four-character code, first character in the most significant byte.
constexpr uint32_t FourCharCode(const char (&code)[5])
{
    return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) |
           (uint32_t(uint8_t(code[2])) << 8) | uint32_t(uint8_t(code[3]));
}

// A code from 1 to 14.
bool IsValidFormatCode(int code);
// The format command of a code; 'fBIN' with a transcript line for a code
// outside 1 to 14.
uint32_t FormatCodeToCommand(int code);
// True for the ten commands 'fAPS', 'fAUT', 'fBIN', 'fGZP', 'fHQX', 'fMBN',
// 'fSTX', 'fTRG', 'fTXT' and 'fZIP'.
bool IsValidFormatCommand(uint32_t command);
// The code of a command; 4 with a transcript line for an invalid one.
int CommandToFormatCode(uint32_t command);
// No format code is an archive format.
bool IsArchiveFormatCode(int code);
// The file type of a code ("public.data" for codes without one of their
// own); code 9 fails the assertion "inFormatCode != AUTOMATIC_FORMAT".
AbstractType FormatCodeToAbstractType(int code);
// The code of a file type, by identifier equality; 4 for any other type.
int AbstractTypeToFormatCode(const AbstractType& type);
// The localised status-line suffix of a code (" as MacBinary"); empty for 0,
// and empty with a logged assertion for 9 and codes outside 0 to 14.
std::string GetFormatString(int code);
