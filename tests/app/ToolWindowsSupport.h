#pragma once
// Documents over small generated image files for the tool-window tests, and
// a recorder for the messages the windows would show in boxes.
#include <QString>
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

#include "app/ResultCommands.h"
#include "document/Document.h"
#include "document/FakeImageFiles.h"

namespace orbelin::test {

// A plane whose samples climb by one from first along the rows.
inline TWordDynArray RampPlane(const TFakeImage& image, uint16_t first) {
  TWordDynArray plane(static_cast<size_t>(image.Width) * static_cast<size_t>(image.Height));
  for (size_t i = 0; i < plane.size(); ++i) plane[i] = static_cast<uint16_t>(first + i);
  return plane;
}

// One frame of channels with the given names (empty: unnamed), each a ramp.
inline TFakeImage RampImage(const std::vector<std::string>& names, int32_t width = 40, int32_t height = 30) {
  TFakeImage image;
  image.Width = width;
  image.Height = height;
  image.ChannelNames = names;
  std::vector<TWordDynArray> planes;
  for (size_t c = 0; c < names.size(); ++c) planes.push_back(RampPlane(image, static_cast<uint16_t>(100 * c)));
  image.Planes = {planes};
  return image;
}

// Records what the windows would show in message boxes while it lives.
class TMessageRecorder {
public:
  TMessageRecorder() {
    SetToolMessageHook([this](QWidget*, const QString& text, TToolMessageKind kind) {
      texts.append(text);
      kinds.push_back(kind);
    });
  }
  ~TMessageRecorder() { SetToolMessageHook({}); }
  TMessageRecorder(const TMessageRecorder&) = delete;
  TMessageRecorder& operator=(const TMessageRecorder&) = delete;

  QStringList texts;
  std::vector<TToolMessageKind> kinds;
};

}  // namespace orbelin::test
