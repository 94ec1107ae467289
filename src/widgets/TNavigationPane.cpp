/*
 * Builds an Outlook-style navigation pane: a caption on top, a stacked widget with one page of
 * links per group, and a column of checkable group buttons at the bottom. The buttons sit in an
 * exclusive QButtonGroup whose ids are the groups' indexes in FGroups. A click goes to
 * SetOpenGroup, which switches the page and the caption and emits OpenGroupChanged when the open
 * group changes. Each link is a TNavigationLink that mirrors its QAction and triggers it when
 * clicked. Groups must be added before their links and separators.
 */
#include "TNavigationPane.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The blue scheme of the pane: dark blue captions, light blue link area, gradient group buttons.
const char *const PaneStyle = R"(
TNavigationPane { background: #c4dafa; border: 1px solid #6593cf; }
QLabel#navigationCaption {
    color: white; font-weight: bold; padding: 4px 6px;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #5b8ad6, stop:1 #2a5ab8);
}
QStackedWidget#navigationPages { background: #dde9fb; }
QWidget#navigationPage { background: #dde9fb; }
QToolButton[navigationGroup="true"] {
    border: none; border-top: 1px solid #6593cf; padding: 5px 6px; font-weight: bold;
    color: #15428b; text-align: left;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #e3effd, stop:1 #a9c8f5);
}
QToolButton[navigationGroup="true"]:checked {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fde9a8, stop:1 #f8c45b);
}
QToolButton[navigationGroup="true"]:hover:!checked {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fff7d6, stop:1 #fbdc8c);
}
QFrame#navigationSeparator { color: #6593cf; }
)";

// The link text is painted by paintEvent in these colours; the style sheet does not reach it.
const QColor LinkColor(0x15, 0x42, 0x8b);
const QColor DisabledLinkColor(0x8d, 0xa6, 0xc8);
// Pixel sizes: a 24-pixel icon square, a gap of 4 after it and padding of 3 on every side; at a
// width of 200 the text gets 200 - 24 - 4 - 6 = 166.
constexpr int LinkIcon = 24;
constexpr int LinkGap = 4;
constexpr int LinkPadding = 3;

// A link of the pane: the action's icon and its caption, wrapped when the pane is narrow.
class TNavigationLink : public QAbstractButton
{
public:
    TNavigationLink(QAction *AAction, QWidget *AParent)
        : QAbstractButton(AParent)
        , FAction(AAction)
    {
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        // Needed for repaints when the mouse enters or leaves, which toggles the underline drawn
        // in paintEvent.
        setAttribute(Qt::WA_Hover, true);
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Height for width lets the layout give wrapped captions the extra lines.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        // Copies the action's current state now, then again on each QAction::changed.
        Follow();
        connect(AAction, &QAction::changed, this, &TNavigationLink::Follow);
        connect(this, &QAbstractButton::clicked, AAction, [AAction] { AAction->trigger(); });
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int AWidth) const override
    {
        // The tall bounding rectangle keeps the measured height from being clipped, and wrapping
        // uses the same text width that paintEvent draws at.
        const QRect text = fontMetrics().boundingRect(QRect(0, 0, TextWidth(AWidth), 10000),
                                                      Qt::TextWordWrap, this->text());
        // A caption lower than the icon gives 24 + 2 * 3 = 30.
        return qMax(LinkIcon, text.height()) + 2 * LinkPadding;
    }
    QSize sizeHint() const override
    {
        // The hint is the width of the whole caption on one line, with the height at that width.
        const int width
            = LinkIcon + LinkGap + fontMetrics().horizontalAdvance(text()) + 2 * LinkPadding;
        return QSize(width, heightForWidth(width));
    }

protected:
    // Layouts inside a stacked page do not always ask for the height at the final width.
    void resizeEvent(QResizeEvent *AEvent) override
    {
        QAbstractButton::resizeEvent(AEvent);
        const int height = heightForWidth(width());
        // The minimum height is set only when it changes, so the layout is not asked to redo
        // itself on every resize.
        if (minimumHeight() != height)
            setMinimumHeight(height);
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QRect area = rect().adjusted(LinkPadding, LinkPadding, -LinkPadding, -LinkPadding);
        const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
        icon().paint(&painter, QRect(area.left(), area.top(), LinkIcon, LinkIcon), Qt::AlignCenter,
                     mode);
        QFont font = this->font();
        // The underline shows only on an enabled link under the mouse.
        font.setUnderline(isEnabled() && underMouse());
        painter.setFont(font);
        painter.setPen(isEnabled() ? LinkColor : DisabledLinkColor);
        const QRect textArea(area.left() + LinkIcon + LinkGap, area.top(), TextWidth(width()),
                             area.height());
        painter.drawText(textArea, Qt::TextWordWrap | Qt::AlignVCenter | Qt::AlignLeft, text());
    }

private:
    static int TextWidth(int AWidth)
    {
        // At least 1 so that widths below 34 (icon, gap and padding) still give a valid text
        // rectangle.
        return qMax(1, AWidth - LinkIcon - LinkGap - 2 * LinkPadding);
    }

    void Follow()
    {
        setText(FAction->text());
        setIcon(FAction->icon());
        setEnabled(FAction->isEnabled());
        // A hidden action hides its link too.
        setVisible(FAction->isVisible());
        updateGeometry();
        update();
    }

    QAction *FAction;
};

} // namespace

TNavigationPane::TNavigationPane(QWidget *AParent)
    : QWidget(AParent)
{
    // Without this attribute the style sheet's TNavigationPane background would not be painted for
    // this QWidget subclass.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QString::fromLatin1(PaneStyle));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);

    FCaption = new QLabel(this);
    FCaption->setObjectName(QStringLiteral("navigationCaption"));
    layout->addWidget(FCaption);

    FPages = new QStackedWidget(this);
    FPages->setObjectName(QStringLiteral("navigationPages"));
    // Stretch 1 gives all spare height to the pages; the caption and the buttons keep their size
    // hints.
    layout->addWidget(FPages, 1);

    FButtons = new QVBoxLayout;
    FButtons->setSpacing(0);
    layout->addLayout(FButtons);

    FButtonGroup = new QButtonGroup(this);
    FButtonGroup->setExclusive(true);
    // idClicked passes the id given in addButton, which is the group's index.
    connect(FButtonGroup, &QButtonGroup::idClicked, this, &TNavigationPane::SetOpenGroup);
}

int TNavigationPane::AddGroup(const QString &ACaption)
{
    TGroup group;
    group.Caption = ACaption;

    group.Page = new QWidget(FPages);
    group.Page->setObjectName(QStringLiteral("navigationPage"));
    group.Links = new QVBoxLayout(group.Page);
    group.Links->setContentsMargins(4, 4, 4, 4);
    group.Links->setSpacing(1);
    // Links are inserted before this trailing stretch (at count() - 1), so they stay packed at the
    // top of the page.
    group.Links->addStretch(1);
    FPages->addWidget(group.Page);

    group.Button = new QToolButton(this);
    group.Button->setProperty("navigationGroup", true);
    group.Button->setText(ACaption);
    group.Button->setCheckable(true);
    group.Button->setFocusPolicy(Qt::NoFocus);
    group.Button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    group.Button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    FButtons->addWidget(group.Button);

    // The index is taken before the append, so it is both the button's id and the handle callers
    // pass back.
    const int index = FGroups.size();
    FButtonGroup->addButton(group.Button, index);
    FGroups << group;
    // Only while no group is open does a new group open itself, so the first group added is the
    // one shown.
    if (FOpenGroup < 0)
        SetOpenGroup(index);
    return index;
}

void TNavigationPane::AddLink(int AGroup, QAction *AAction)
{
    // AGroup is not checked here and must be an index returned by AddGroup.
    TGroup &group = FGroups[AGroup];
    auto *button = new TNavigationLink(AAction, group.Page);
    group.Links->insertWidget(group.Links->count() - 1, button);
    group.Actions << AAction;
    group.LinkButtons << button;
}

void TNavigationPane::AddSeparator(int AGroup)
{
    TGroup &group = FGroups[AGroup];
    auto *line = new QFrame(group.Page);
    line->setObjectName(QStringLiteral("navigationSeparator"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    group.Links->insertWidget(group.Links->count() - 1, line);
    // Null entries in both lists keep Actions and LinkButtons aligned, so an index found in one is
    // valid in the other.
    group.Actions << nullptr;
    group.LinkButtons << nullptr;
}

QString TNavigationPane::GroupCaption(int AGroup) const
{
    // value() gives an empty TGroup for an unknown index: an empty caption, no links or a null
    // button.
    return FGroups.value(AGroup).Caption;
}

QList<QAction *> TNavigationPane::GroupLinks(int AGroup) const
{
    return FGroups.value(AGroup).Actions;
}

QAbstractButton *TNavigationPane::LinkButton(int AGroup, QAction *AAction) const
{
    const TGroup group = FGroups.value(AGroup);
    // A null action is excluded, since it would otherwise match a separator's null entry.
    const qsizetype index = AAction ? group.Actions.indexOf(AAction) : -1;
    return index < 0 ? nullptr : group.LinkButtons.at(index);
}

QToolButton *TNavigationPane::GroupButton(int AGroup) const
{
    return FGroups.value(AGroup).Button;
}

void TNavigationPane::SetOpenGroup(int AGroup)
{
    if (AGroup < 0 || AGroup >= FGroups.size())
        return;
    const TGroup &group = FGroups.at(AGroup);
    // Checking here also covers calls that come from code, not from a click.
    group.Button->setChecked(true);
    FPages->setCurrentWidget(group.Page);
    FCaption->setText(group.Caption);
    // Reopening the open group refreshes the page and caption but emits nothing.
    if (AGroup == FOpenGroup)
        return;
    FOpenGroup = AGroup;
    emit OpenGroupChanged(AGroup);
}
