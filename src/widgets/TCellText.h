#pragma once

class QPlainTextEdit;

// A length limit for multi-line text boxes, shared by the windows of every area. How values are
// written in the cells of the grids and lists is TDisplayFormat's.
namespace TCellText {

// Keeps the text of AEdit within AMaxLength characters, as a line edit's limit does: what goes
// beyond is cut and the cursor stays where it was.
void LimitText(QPlainTextEdit *AEdit, int AMaxLength);

} // namespace TCellText
