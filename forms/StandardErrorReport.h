#pragma once
// The application's standard error report: a message box titled "ZEL Session Manager" with the
// error's text followed by a full stop (unless it ends with one) and the stop symbol, through
// uiServices().
#include <exception>
#include <string>

namespace zel {

void ShowStandardErrorReport(const std::string& text);
void ShowStandardErrorReport(const std::exception& error);

}  // namespace zel
