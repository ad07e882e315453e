#pragma once
// The program's name and version as its windows show them.
#include <QString>

namespace orbelin {

inline constexpr const char* kBaseCaption = "Orbelin";
inline constexpr const char* kVersionText = "v1.0.1.2024-01-24";

// "Orbelin v1.0.1.2024-01-24": the main window's caption with no image open.
QString ProgramCaption();

}  // namespace orbelin
