// The crop window's controls: building, wiring and laying them out.
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QScrollArea>
#include <QSlider>

#include "app/CropForm.h"
#include "app/CropPictureView.h"
#include "app/ResultCommands.h"
#include "document/ScaleBar.h"

namespace orbelin {
namespace {

constexpr int kFontPixels = 11;
constexpr int kMargin = 8;
constexpr int kLabelWidth = 56;
// Edits start at 8 + 56 = 64 and track bars at 64 + 56 + 8 = 128, leaving 8 px between a row's
// edit and its track bar.
constexpr int kEditLeft = kMargin + kLabelWidth;
constexpr int kEditWidth = 56;
constexpr int kTrackLeft = kEditLeft + kEditWidth + 8;
constexpr int kRowHeight = 22;
constexpr int kTrackHeight = 26;
constexpr int kButtonWidth = 75;
// Tops of the four rows, 30 px apart: width, height and scale bar; centre X; centre Y; rotation.
// LayOut puts each 26 px track bar 2 px above its 22 px row so it sits centred on it.
constexpr int kRowTop[4] = {8, 38, 68, 98};

QLabel* AddLabel(QWidget* parent, const char* text, int left, int top, int width) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setGeometry(left, top, width, kRowHeight);
  return label;
}

// With digitsOnly the validator accepts only decimal digits (empty text included), so these edits
// take no sign; the rotation edit is built without it. The validator is parented to the edit,
// which deletes it.
QLineEdit* AddEdit(QWidget* parent, const char* name, const char* text, bool digitsOnly, int left, int top) {
  auto* edit = new QLineEdit(QString::fromUtf8(text), parent);
  edit->setObjectName(QString::fromLatin1(name));
  if (digitsOnly)
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
  edit->setGeometry(left, top, kEditWidth, kRowHeight);
  return edit;
}

// Only the steps and range are set here; LayOut gives the bar its geometry because its width
// follows the window.
QSlider* AddTrackBar(QWidget* parent, const char* name, int lineStep, int pageStep, int tickInterval, int maximum) {
  auto* bar = new QSlider(Qt::Horizontal, parent);
  bar->setObjectName(QString::fromLatin1(name));
  bar->setSingleStep(lineStep);
  bar->setPageStep(pageStep);
  bar->setTickInterval(tickInterval);
  bar->setTickPosition(QSlider::TicksBelow);
  bar->setRange(0, maximum);
  return bar;
}

template <size_t N>
QComboBox* AddList(QWidget* parent, const char* name, const std::array<std::string_view, N>& items, int selected) {
  auto* list = new QComboBox(parent);
  list->setObjectName(QString::fromLatin1(name));
  for (std::string_view item : items)
    list->addItem(QString::fromUtf8(item.data(), static_cast<qsizetype>(item.size())));
  // Items are added before the index is set, so the index selects from the full list.
  list->setCurrentIndex(selected);
  list->setEnabled(false);
  return list;
}

}  // namespace

// Every control here gets a fixed position except the three track bars, the Close button and the
// scroll area, which LayOut places because they stretch with the window.
void TSillyCropForm::CreateControls() {
  QFont tahoma(QStringLiteral("Tahoma"));
  tahoma.setPixelSize(kFontPixels);
  setFont(tahoma);
  setMinimumSize(kMinWidth, kMinHeight);
  resize(kClientWidth, kClientHeight);

  AddLabel(this, "Width:", kMargin, kRowTop[0], kLabelWidth);
  leWidth_ = AddEdit(this, "leWidth", "800", true, kEditLeft, kRowTop[0]);
  AddLabel(this, "Height:", kTrackLeft, kRowTop[0], 44);
  leHeight_ = AddEdit(this, "leHeight", "600", true, kTrackLeft + 44, kRowTop[0]);
  AddLabel(this, "Center X:", kMargin, kRowTop[1], kLabelWidth);
  leCenterX_ = AddEdit(this, "leCenterX", "0", true, kEditLeft, kRowTop[1]);
  AddLabel(this, "Center Y:", kMargin, kRowTop[2], kLabelWidth);
  leCenterY_ = AddEdit(this, "leCenterY", "0", true, kEditLeft, kRowTop[2]);
  rotateLabel_ = AddLabel(this, "Rotate:", kMargin, kRowTop[3], kLabelWidth);
  rotateLabel_->setToolTip(QStringLiteral("Double click to round to 5°."));
  rotateLabel_->installEventFilter(this);
  leRotate_ = AddEdit(this, "leRotate", "0", false, kEditLeft, kRowTop[3]);

  // Maxima are the last pixel column and row of the image size frame_ holds at construction, e.g.
  // 1023 for a 1024-pixel-wide image.
  tbX_ = AddTrackBar(this, "tbX", 10, 50, 50, frame_.ImageWidth() - 1);
  tbY_ = AddTrackBar(this, "tbY", 10, 50, 50, frame_.ImageHeight() - 1);
  // Values are hundredths of a degree: 50 (0.5°) per arrow key, 500 (5°) per page, a tick every
  // 4500 (45°).
  tbRotate_ = AddTrackBar(this, "tbRotate", 50, 500, 4500, kCropMaxRotation);

  // 128 + 44 + 56 + 12 = 240: the scale-bar box follows the height edit, its two lists 80 and 150
  // px further right.
  const int scaleLeft = kTrackLeft + 44 + kEditWidth + 12;
  cbScaleBar_ = new QCheckBox(QStringLiteral("Scale bar"), this);
  cbScaleBar_->setObjectName(QStringLiteral("cbScaleBar"));
  cbScaleBar_->setGeometry(scaleLeft, kRowTop[0], 76, kRowHeight);
  cbSbarSize_ = AddList(this, "cbSbarSize", kScaleBarMicronItems, 3);  // "10 µm"
  cbSbarSize_->setGeometry(scaleLeft + 80, kRowTop[0], 66, kRowHeight);
  cbSBarWidth_ = AddList(this, "cbSBarWidth", kScaleBarPixelItems, 4);  // "5 px"
  cbSBarWidth_->setGeometry(scaleLeft + 150, kRowTop[0], 60, kRowHeight);

  closeButton_ = new QPushButton(QStringLiteral("Close"), this);
  closeButton_->setObjectName(QStringLiteral("Button1"));

  viewArea_ = new QScrollArea(this);
  viewArea_->setFrameShape(QFrame::NoFrame);
  // Created without a parent; setWidget makes the scroll area its owner.
  view_ = new TCropPictureView();
  view_->setObjectName(QStringLiteral("Image1"));
  // The view fills the area and is at least as large as the picture, which it shows at its top left.
  viewArea_->setWidgetResizable(true);
  viewArea_->setWidget(view_);
  // LayOut touches every stretched control, so it runs only after all of them exist.
  LayOut();
}

void TSillyCropForm::CreateMenu() {
  popup_ = new QMenu(this);
  QAction* copy = popup_->addAction(QStringLiteral("Copy image"));
  copy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
  QAction* save = popup_->addAction(QStringLiteral("Save image..."));
  save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  for (QAction* action : {copy, save}) {
    // With this context and the actions added to the window itself, Ctrl+C and Ctrl+S work while
    // focus is anywhere in the crop window, not only while the menu is open.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(action);
  }
  // Menu, shortcuts and the picture's double click all go through RunToolCommand.
  connect(copy, &QAction::triggered, this, [this] { RunToolCommand(this, [this] { CopyImage(); }); });
  connect(save, &QAction::triggered, this, [this] { RunToolCommand(this, [this] { SaveImage(); }); });
}

void TSillyCropForm::ConnectControls() {
  for (QLineEdit* edit : {leWidth_, leHeight_, leCenterX_, leCenterY_, leRotate_}) {
    connect(edit, &QLineEdit::textEdited, this, [this, edit] { EditTyped(edit); });
    // Return, or leaving the edit, applies its text at once and shows the value it gave.
    connect(edit, &QLineEdit::editingFinished, this, [this, edit] { ApplyEdit(edit, true); });
  }
  // The timer applies with writeBack false, leaving text still being typed as it is;
  // editingFinished applies with true.
  connect(&editTimer_, &QTimer::timeout, this, [this] { ApplyEdit(lastEdit_, false); });
  connect(&updateTimer_, &QTimer::timeout, this, [this] { Recompute(); });
  // Track bars pass updateControls true so the matching edit follows; the rotation bar's value is
  // hundredths, passed on unchanged.
  connect(tbX_, &QSlider::valueChanged, this, [this](int value) { SetCentreX(value, true); });
  connect(tbY_, &QSlider::valueChanged, this, [this](int value) { SetCentreY(value, true); });
  connect(tbRotate_, &QSlider::valueChanged, this, [this](int value) { SetRotation(value, true); });
  // The box and lists pass updateControls false, since the control that changed already shows the
  // value.
  connect(cbScaleBar_, &QCheckBox::toggled, this, [this](bool on) { SetScaleBarOn(on, false); });
  connect(cbSbarSize_, &QComboBox::currentTextChanged, this,
          [this](const QString& item) { SetScaleBarMicrons(LeadingNumber(item.toStdString()), false); });
  connect(cbSBarWidth_, &QComboBox::currentTextChanged, this,
          [this](const QString& item) { SetScaleBarPixels(LeadingNumber(item.toStdString()), false); });
  connect(closeButton_, &QPushButton::clicked, this, &QWidget::close);
  view_->OnDoubleClick = [this] { RunToolCommand(this, [this] { CopyImage(); }); };
}

// At the 474 x 522 start size: right edge 466, X and Y bars 338 wide, Close button at 391,
// rotation bar 391 - 8 - 128 = 255 wide, view area 458 x 386. Each bar keeps at least 40 px.
void TSillyCropForm::LayOut() {
  const int right = width() - kMargin;
  tbX_->setGeometry(kTrackLeft, kRowTop[1] - 2, std::max(right - kTrackLeft, 40), kTrackHeight);
  tbY_->setGeometry(kTrackLeft, kRowTop[2] - 2, std::max(right - kTrackLeft, 40), kTrackHeight);
  const int buttonLeft = right - kButtonWidth;
  tbRotate_->setGeometry(kTrackLeft, kRowTop[3] - 2, std::max(buttonLeft - 8 - kTrackLeft, 40), kTrackHeight);
  closeButton_->setGeometry(buttonLeft, kRowTop[3] - 1, kButtonWidth, 25);
  viewArea_->setGeometry(kViewLeft, kViewTop, std::max(width() - 2 * kViewLeft, 0),
                         std::max(height() - kViewTop - kMargin, 0));
}

void TSillyCropForm::FitToPicture() {
  // A minimum size the size of the cut-out makes the scroll area scroll rather than shrink the
  // view.
  view_->setMinimumSize(frame_.CropWidth(), frame_.CropHeight());
  // Room for the rows above plus the picture: an 800 x 600 crop wants 816 x 736.
  QSize wanted(frame_.CropWidth() + 2 * kViewLeft, frame_.CropHeight() + kViewTop + kMargin);
  if (const QScreen* shown = screen()) {
    // Leave room for the window's frame; the view scrolls what does not fit.
    const QSize frame = frameGeometry().size() - size();
    const QSize room = shown->availableGeometry().size() - frame;
    wanted = wanted.boundedTo(room);
  }
  // Applied after the screen cap, so the 480 x 280 minimum wins over a small screen.
  resize(wanted.expandedTo(minimumSize()));
}

// Laying out on each resize keeps the stretched controls attached to the right and bottom edges.
void TSillyCropForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayOut();
}

void TSillyCropForm::contextMenuEvent(QContextMenuEvent* event) { popup_->popup(event->globalPos()); }

bool TSillyCropForm::eventFilter(QObject* watched, QEvent* event) {
  // Only a double click on the rotation label is handled; returning true keeps it from going
  // further, and the rounded value is written to the controls.
  if (watched == rotateLabel_ && event->type() == QEvent::MouseButtonDblClick) {
    SetRotation(RoundRotationToFiveDegrees(frame_.Rotation()), true);
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace orbelin
