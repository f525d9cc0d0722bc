#pragma once
// The keys the tool windows share: Ctrl+C anywhere in the window copies the whole table (a table
// view alone would copy one cell; a text field with the focus keeps its own copy), Esc closes.
#include <functional>

class QWidget;

void AddCopyAndCloseKeys(QWidget *window, std::function<void()> copyTable);
