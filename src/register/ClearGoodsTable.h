#pragma once

#include "core/CommandContext.h"
#include "register/RegisterTarget.h"

// "Удалить все Коды": replaces the register's whole goods table with an empty
// array (POST "[]" with the override " PUT"), logs the answer and shows
// "завершено". The answer is not judged; a failed exchange ends in the
// link-failure report. A listed register (a target with its zn) is checked
// first and nothing is posted when another serial number answers at its
// address (answersAsListed); a target given by its address alone is cleared
// without a check.
void clearGoodsTable(CommandContext &context, const RegisterTarget &target);
