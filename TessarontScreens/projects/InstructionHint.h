// InstructionHint: the shield line under an instruction that says who reads it and when it
// applies, shared by the Instructions tab and the instruction sheet.
#pragma once

#include <string_view>

class QWidget;

namespace tessaront {

// "Read before each run" and tail, after a shield.
QWidget* instructionHint(std::string_view tail, QWidget* parent);

}
