#pragma once
// "About...": the program, its version and the few gestures a newcomer needs.
#include <QString>

class QWidget;

namespace orbelin {

// The box's text (rich text).
QString AboutText();
// Shows the box modally.
void ShowAboutBox(QWidget* parent);

}  // namespace orbelin
