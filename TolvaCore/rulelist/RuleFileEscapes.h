#pragma once

#include <string>
#include <string_view>

// The escapes of quoted text in the rules file, both ways. The writer escapes every character
// that could end the quotes or the line, or hide in it: backslash, double quote, each control
// character and the line and paragraph separators. The reader resolves those escapes; a backslash
// before any other character keeps that character, as hand-written files have always had it.
namespace tolva::RuleFile {

// Appends `text` escaped: "\\", "\"", "\n", "\r", "\t", and "\u{1B}" (hexadecimal) for the other
// control characters and separators. Bytes that are not UTF-8 are appended as they are.
void appendEscaped(std::string& out, std::string_view text);
// Whether appendEscaped would write anything but `text` itself.
bool needsEscapes(std::string_view text);
// The text between the quotes with its escapes resolved: "\n", "\r" and "\t", "\u{" with one to
// six hexadecimal digits of a Unicode scalar value and "}"; any other character after a backslash
// stands for itself.
std::string unescaped(std::string_view text);

}  // namespace tolva::RuleFile
