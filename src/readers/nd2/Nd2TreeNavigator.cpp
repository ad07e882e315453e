/*
 * Gives the Def reads their fallback: each asks HasChild first and returns the plain Read result
 * when the child exists, or the default when it does not. A subclass's HasChild and Read must
 * therefore agree on which names exist.
 */
#include "readers/nd2/Nd2TreeNavigator.h"

namespace orbelin {

std::string TND2TreeNavigator::ReadStringDef(const std::string& name, const std::string& defaultValue) {
  return HasChild(name) ? ReadString(name) : defaultValue;
}

bool TND2TreeNavigator::ReadBooleanDef(const std::string& name, bool defaultValue) {
  return HasChild(name) ? ReadBoolean(name) : defaultValue;
}

int64_t TND2TreeNavigator::ReadInt64Def(const std::string& name, int64_t defaultValue) {
  return HasChild(name) ? ReadInt64(name) : defaultValue;
}

uint64_t TND2TreeNavigator::ReadUInt64Def(const std::string& name, uint64_t defaultValue) {
  return HasChild(name) ? ReadUInt64(name) : defaultValue;
}

double TND2TreeNavigator::ReadFloatDef(const std::string& name, double defaultValue) {
  return HasChild(name) ? ReadFloat(name) : defaultValue;
}

}  // namespace orbelin
