/*
 * Out-of-line helpers of the build list: raising the misplaced-item error and turning an
 * image-list index into an icon.
 */
#include "controls/BuildList.h"

#include <QIcon>
#include <QPixmap>

#include "foundation/Exceptions.h"

namespace orbelin {

void RaiseMisplacedBuildItem() { RaiseError<Exception>(kMisplacedBuildItemMessage); }

QIcon IconFromList(const TImageList& images, int index) {
  if (index < 0 || index >= images.size()) return QIcon();
  return QIcon(QPixmap::fromImage(images[index]));
}

}  // namespace orbelin
