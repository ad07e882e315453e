/*
 * Builds a tool bar from a build list in a single pass. Each action, text or separator item
 * appends a widget. The popup, picture and click-handler items that follow attach to the last
 * button made. Once the pass ends, every tool button on the bar, including ones added before, is
 * sized from the bar's icon size and caption font.
 */
#include "controls/ToolBarBuilder.h"

#include <QAction>
#include <QFrame>
#include <QMenu>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace orbelin {

namespace {

// A fixed-width gap with an etched line, between groups of buttons.
QWidget* MakeSeparator(QToolBar* toolBar, int width) {
  // The frame becomes BuildToolBar's last widget, so items right after a separator find no button
  // and have no effect.
  auto* line = new QFrame(toolBar);
  line->setFrameShape(QFrame::VLine);
  line->setFrameShadow(QFrame::Sunken);
  line->setFixedWidth(width);
  toolBar->addWidget(line);
  return line;
}

QToolButton* AddButton(QToolBar* toolBar, QAction* action) {
  toolBar->addAction(action);
  return qobject_cast<QToolButton*>(toolBar->widgetForAction(action));
}

void GiveDropDown(QToolButton* button, QMenu* popup) {
  button->setMenu(popup);
  button->setPopupMode(QToolButton::MenuButtonPopup);
  button->setContextMenuPolicy(Qt::CustomContextMenu);
  // A right-click opens the same menu at the clicked point mapped to screen coordinates; with
  // popup as context the connection ends when the menu is destroyed.
  QObject::connect(button, &QWidget::customContextMenuRequested, popup,
                   [button, popup](const QPoint& at) { popup->popup(button->mapToGlobal(at)); });
}

void SizeButtons(QToolBar* toolBar) {
  const bool captions = toolBar->toolButtonStyle() != Qt::ToolButtonIconOnly;
  const QSize size = ToolBarButtonSize(toolBar->iconSize(), captions ? toolBar->fontMetrics().height() : 0);
  // Runs over all actions on the bar, so earlier buttons are resized too; separators are QFrames
  // and fail the cast.
  for (QAction* action : toolBar->actions()) {
    auto* button = qobject_cast<QToolButton*>(toolBar->widgetForAction(action));
    if (!button) continue;
    button->setFixedHeight(size.height());
    if (button->icon().isNull() && !button->text().isEmpty()) {
      button->setMinimumWidth(size.width());  // a caption button grows with its text
    } else if (button->popupMode() == QToolButton::MenuButtonPopup) {
      button->setFixedWidth(size.width() +
                            button->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, button));
    } else {
      button->setFixedWidth(size.width());
    }
  }
}

}  // namespace

QSize ToolBarButtonSize(QSize iconSize, int captionHeight) {
  // For 32 x 32 icons: s = 32 + 8 + 4 = 44, width 44 / 8 + 32 + 4 = 41; integer division makes 16
  // x 16 icons give s = 24 and width 23.
  const int s = iconSize.height() + iconSize.height() / 4 + 4;
  const int height = captionHeight > 0 ? s + captionHeight + 2 : s;
  return {s / 8 + iconSize.width() + 4, height};
}

void BuildToolBar(QToolBar* toolBar, const TBuildList& items, const TImageList& images) {
  if (!images.isEmpty()) toolBar->setIconSize(images.first().size());
  QWidget* current = nullptr;  // the button made last; separators count too
  for (const TBuildItem& item : items) {
    // Read before the item changes current, so popups, pictures and handlers refer to the widget
    // an earlier item made; null when that widget is a separator.
    auto* button = qobject_cast<QToolButton*>(current);
    switch (item.Kind()) {
      case TBuildItem::bkObject:
        if (auto* action = qobject_cast<QAction*>(item.Object())) {
          current = AddButton(toolBar, action);
        } else if (auto* popup = qobject_cast<QMenu*>(item.Object())) {
          if (!current) RaiseMisplacedBuildItem();
          if (button) GiveDropDown(button, popup);
        } else {
          RaiseMisplacedBuildItem();
        }
        break;
      case TBuildItem::bkImageIndex:
        if (!current) RaiseMisplacedBuildItem();
        // The button shows its action, so the action takes the picture.
        if (button && button->defaultAction())
          button->defaultAction()->setIcon(IconFromList(images, item.ImageIndex()));
        break;
      case TBuildItem::bkClickHandler:
        if (!current) RaiseMisplacedBuildItem();
        if (button)
          QObject::connect(button, &QToolButton::clicked, button,
                           [handler = item.Handler(), button] { handler.Call(button); });
        break;
      case TBuildItem::bkText:
        if (item.Text() == QLatin1String("-")) {
          current = MakeSeparator(toolBar, kToolBarSeparatorWidth);
        } else if (item.Text() == QLatin1String("|")) {
          current = MakeSeparator(toolBar, kToolBarDividerWidth);
        } else {
          // The tool bar owns the new action; with no icon unless a following image item sets one,
          // it is sized as a caption button.
          current = AddButton(toolBar, new QAction(item.Text(), toolBar));
        }
        break;
    }
  }
  SizeButtons(toolBar);
}

}  // namespace orbelin
