/*
 * Lets the user keep the working folder in the default location or in one picked with a chooser,
 * and says where decrypted copies end up. m_byDefault tracks the accepted choice apart from the
 * radio buttons. A user click first checks, through stayUnlessFree, that no registered folder
 * still uses the place being left; on refusal it checks the previous button again. load fills the
 * controls without running these checks, store writes the checked choice back, and showStorage
 * refreshes the storage line after each accepted switch or browse.
 */
#include "dialogs/settings/WorkingFolderSettingsPage.h"

#include "platform/SwapSpace.h"
#include "store/working/WorkingFolderLocation.h"
#include "util/MessageService.h"
#include "util/MessageText.h"
#include "views/common/WindowText.h"

#include <QButtonGroup>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

WorkingFolderSettingsPage::WorkingFolderSettingsPage(const RegisteredFolderTable& folders, QWidget* parent)
    : QWidget(parent), m_folders(folders),
      m_default(new QRadioButton(WindowText("標準の格納場所に作成する"))),
      m_specified(new QRadioButton(WindowText("格納場所を指定する"))), m_path(new QLineEdit),
      m_browse(new QPushButton(WindowText("参照"))), m_defaultPath(new QLineEdit), m_storage(new QLabel)
{
    m_default->setObjectName(QStringLiteral("defaultLocation"));
    m_specified->setObjectName(QStringLiteral("specifiedLocation"));
    m_path->setObjectName(QStringLiteral("workingFolderPath"));
    m_browse->setObjectName(QStringLiteral("browse"));
    m_defaultPath->setObjectName(QStringLiteral("defaultWorkingFolder"));
    m_storage->setObjectName(QStringLiteral("storageNotice"));
    m_storage->setWordWrap(true);
    // Because the path box is read-only, the specified path changes only through browseClicked and
    // the chooser's checks.
    m_path->setReadOnly(true);
    m_defaultPath->setReadOnly(true);
    m_path->setMinimumWidth(320);
    // The group, owned by the page, makes the two buttons exclusive, so checking one in
    // stayUnlessFree unchecks the other.
    auto* group = new QButtonGroup(this);
    group->addButton(m_default);
    group->addButton(m_specified);

    auto* grid = new QGridLayout;
    // Column 0 is a 20-pixel indent that the radio buttons span from; the path rows start in
    // column 1, under their button, and column 2 takes the spare width.
    grid->setColumnMinimumWidth(0, 20);
    grid->addWidget(m_default, 0, 0, 1, 3);
    grid->addWidget(new QLabel(WindowText("標準の格納場所：")), 1, 1);
    grid->addWidget(m_defaultPath, 1, 2);
    grid->addWidget(m_specified, 2, 0, 1, 3);
    grid->addWidget(m_path, 3, 1, 1, 2);
    grid->addWidget(m_browse, 3, 3);
    grid->setColumnStretch(2, 1);
    auto* layout = new QVBoxLayout(this);
    auto* guide =
        new QLabel(WindowText("復号したファイルを一時的に保存する作業用フォルダーの場所を指定します。"));
    guide->setWordWrap(true);
    layout->addWidget(guide);
    layout->addLayout(grid);
    layout->addWidget(m_storage);
    // Said once, here, and never in the way: swap that is not encrypted may take what is in use.
    if (const QStringList swap = UnprotectedSwapAreas(); !swap.isEmpty()) {
        // With no unprotected area the notice is never created, so no empty line is left in the
        // layout.
        auto* notice =
            new QLabel(WindowText("スワップ領域（%1）が暗号化されていません。使用中のファイルの内容が"
                                  "ディスクに書き出されることがあります。")
                           .arg(swap.join(QStringLiteral(", "))));
        notice->setObjectName(QStringLiteral("swapNotice"));
        notice->setWordWrap(true);
        layout->addWidget(notice);
    }
    layout->addStretch(1);

    // clicked comes from the user only: setting the controls while loading checks nothing.
    connect(m_default, &QRadioButton::clicked, this, &WorkingFolderSettingsPage::defaultClicked);
    connect(m_specified, &QRadioButton::clicked, this, &WorkingFolderSettingsPage::specifiedClicked);
    connect(m_browse, &QPushButton::clicked, this, &WorkingFolderSettingsPage::browseClicked);
}

void WorkingFolderSettingsPage::load(const WorkingFolderChoice& choice)
{
    // Any flag other than "0", an empty one included, counts as a chosen location.
    const bool byDefault = choice.chosenFlag == QLatin1String("0");
    m_default->setChecked(byDefault);
    m_specified->setChecked(!byDefault);
    // With the default location the box shows an example of a place of one's own.
    m_path->setText(QDir::toNativeSeparators(byDefault ? SuggestedWorkingFolder() : choice.folder));
    // Matched to the buttons before any click can happen, because both click handlers compare
    // against it.
    m_byDefault = byDefault;
    enablePath(!byDefault);
    // The default path is shown whichever choice is made, so the user can compare it with the
    // specified one.
    m_defaultPath->setText(QDir::toNativeSeparators(DefaultWorkingFolder()));
    m_loaded = true;
    showStorage();
}

void WorkingFolderSettingsPage::store(WorkingFolderChoice& choice) const
{
    if (!m_loaded) {
        return;
    }
    if (m_default->isChecked()) {
        choice.chosenFlag = QStringLiteral("0");
        // Stores DefaultWorkingFolder() as it is now, not the folder that was loaded.
        choice.folder = DefaultWorkingFolder();
    } else {
        choice.chosenFlag = QStringLiteral("1");
        // The box shows native separators; they are converted back here, and load converts them
        // again for display.
        choice.folder = QDir::fromNativeSeparators(m_path->text());
    }
}

void WorkingFolderSettingsPage::defaultClicked()
{
    if (m_byDefault) {
        return; // already the choice: nothing is left
    }
    // Leaving the specified place means checking the path in the box. On refusal the specified
    // button is checked again and the path box stays enabled; on success it is disabled.
    stayUnlessFree(QDir::fromNativeSeparators(m_path->text()), m_specified, false);
}

void WorkingFolderSettingsPage::specifiedClicked()
{
    // As in defaultClicked, a click on the button that is already the choice checks nothing.
    if (!m_byDefault) {
        return;
    }
    // Leaving the default place means checking DefaultWorkingFolder(); on success the path box and
    // Browse are enabled for a new place.
    stayUnlessFree(DefaultWorkingFolder(), m_default, true);
}

void WorkingFolderSettingsPage::browseClicked()
{
    // The chooser refuses a folder in use itself (Msg::WorkingFolderInUse) and checks the place it is given.
    QString chosen;
    // The path box's text is the chooser's starting place. Only a result of 0 changes the box, so
    // any other result keeps the old path.
    if (ChooseWorkingFolder(m_folders, QDir::fromNativeSeparators(m_path->text()), &chosen) == 0) {
        m_path->setText(QDir::toNativeSeparators(chosen));
    }
    // Refreshed even when the chooser returned nonzero; the line then describes the unchanged
    // place again.
    showStorage();
}

void WorkingFolderSettingsPage::stayUnlessFree(const QString& leaving, QRadioButton* previous, bool pathOn)
{
    QString list;
    // A nonzero result means the place is in use, and `list` receives the text appended to the
    // message.
    if (WorkingFolderInUse(m_folders, leaving, &list) != 0) {
        // The user's click has already moved the check to the other button; this undoes it.
        // setChecked does not emit clicked, so the handlers do not run again.
        previous->setChecked(true);
        previous->setFocus();
        ShowMessage(MsgA(Msg::WorkingFolderInUse) + list, MessageStyle::warning());
        return;
    }
    // pathOn is true exactly when switching to the specified choice, so m_byDefault becomes its
    // negation.
    m_byDefault = !pathOn;
    enablePath(pathOn);
    showStorage();
}

void WorkingFolderSettingsPage::enablePath(bool on)
{
    m_path->setEnabled(on);
    m_browse->setEnabled(on);
}

void WorkingFolderSettingsPage::showStorage()
{
    // Reads the checked button rather than m_byDefault; the two agree whenever this runs, because
    // a refused switch restores the previous button and returns before reaching showStorage.
    const QString place =
        m_default->isChecked() ? DefaultWorkingFolder() : QDir::fromNativeSeparators(m_path->text());
    m_storage->setText(
        KeepsCopiesInMemory(place)
            ? WindowText(
                  "この場所では、復号したファイルはメモリー上だけに置かれ、ディスクには書き込まれません。")
            : WindowText("この場所では、復号したファイルがディスクに書き込まれます。消去した後も、"
                         "その内容がディスクに残ることがあります。"));
}
