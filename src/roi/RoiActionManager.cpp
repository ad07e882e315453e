/*
 * Finds the edit actions that a mouse event allows on a region by scanning Rules for the first
 * exact match, with a built-in default when no rule matches.
 */
#include "roi/RoiActionManager.h"

#include <typeinfo>

#include "roi/RegionOfInterest.h"

namespace orbelin {

void tROIActionManager::InitDefaults() {}

TRoiActions tROIActionManager::GetActions(Qt::KeyboardModifiers modifiers, Qt::MouseButton button,
                                          const TRegionOfInterest& region, THitKind hit, bool doubleClick) const {
  // Other modifiers are dropped, so a rule matches on Shift, Alt and Ctrl alone.
  const Qt::KeyboardModifiers keys = modifiers & (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier);
  auto find = [&](bool byClass, uint8_t state, TRoiActions& actions) {
    for (const tROIActionRecord& rule : Rules) {
      const bool target =
          byClass ? (rule.Region == nullptr && rule.RegionClass != nullptr && *rule.RegionClass == typeid(region))
                  : rule.Region == &region;
      if (target && rule.RegionState == state && rule.Modifiers == keys && rule.Button == button &&
          rule.DoubleClick == doubleClick && rule.HitKind == hit) {
        actions = rule.Actions;
        return true;
      }
    }
    return false;
  };
  TRoiActions actions = 0;
  // Rules naming this very region are tried before rules for its class; within each pass the first
  // match in list order wins.
  for (const bool byClass : {false, true}) {
    if (!region.Visible) {
      if (find(byClass, tROIActionRecord::rsInvisible, actions)) return actions;
      continue;
    }
    const uint8_t state = region.Enabled() ? tROIActionRecord::rsEnabled : tROIActionRecord::rsDisabled;
    // A rule for the exact state wins over an rsAnyVisible one; an invisible region matches only
    // rsInvisible rules.
    if (find(byClass, state, actions) || find(byClass, tROIActionRecord::rsAnyVisible, actions)) return actions;
  }
  return region.FixedPointCount() ? kActDefaultFixed : kActDefault;
}

}  // namespace orbelin
