#pragma once

#include "reports/ReportTemplate.h"

#include <QString>
#include <vector>

// A memo's text as the engine evaluates it: literal parts and "[expression]"
// parts, each expression with the inline format it may carry ("[expr #n%2.2f]").
namespace MemoText
{

struct Part {
    QString text; // the literal, or the expression without brackets and format
    bool isExpression = false;
    bool hasInlineFormat = false;
    TemplateFormat format; // the inline format
};

std::vector<Part> split(const QString &text);

} // namespace MemoText
