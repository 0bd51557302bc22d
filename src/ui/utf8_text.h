// The engine's UTF-8 bytes as the windows' text, and back.
#pragma once

#include <QString>

#include <string>

inline QString FromUTF8(const std::string& text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

inline std::string ToUTF8(const QString& text) { return text.toUtf8().toStdString(); }
