/*
 * Holds the three check-box pages and then the working-folder page in tabs, so indexes 0 to 2 are
 * the check pages. Pages are filled lazily and each only once: the starting tab at the first show,
 * the others when the user switches to them. OK has every page store into `values`; a page that
 * was never loaded leaves its part as it was. OK also records the current tab in `firstPage`.
 */
#include "dialogs/settings/SettingsDialog.h"

#include "dialogs/settings/ActionSettingsPage.h"
#include "dialogs/settings/DisplaySettingsPage.h"
#include "dialogs/settings/FolderSettingsPage.h"
#include "views/common/WindowText.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

SettingsDialog::SettingsDialog(const RegisteredFolderTable& folders, QWidget* parent)
    : QDialog(parent), m_tabs(new QTabWidget), m_workingPage(new WorkingFolderSettingsPage(folders))
{
    setWindowTitle(WindowText("環境設定"));
    m_checkPages = {new DisplaySettingsPage, new ActionSettingsPage, new FolderSettingsPage};
    for (CheckBoxPage* page : m_checkPages) {
        m_tabs->addTab(page, page->title());
    }
    m_tabs->addTab(m_workingPage, m_workingPage->title());
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(WindowText("キャンセル"));
    connect(buttons, &QDialogButtonBox::accepted, this, &SettingsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &SettingsDialog::reject);
    // addTab on an empty tab widget emits currentChanged; the m_opened check keeps these early
    // signals from loading pages before the caller has filled `values`.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (m_opened) {
            loadPage(index);
        }
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(buttons);
}

void SettingsDialog::showEvent(QShowEvent* event)
{
    if (!m_opened) {
        m_opened = true;
        // An out-of-range firstPage, for example -1 or 7, falls back to DisplayPage.
        // setCurrentIndex may itself load the page through currentChanged, because m_opened is
        // already true. The explicit loadPage covers the case of no index change, and isLoaded
        // prevents a second load.
        const int first = firstPage >= 0 && firstPage < m_tabs->count() ? firstPage : DisplayPage;
        m_tabs->setCurrentIndex(first);
        loadPage(first);
    }
    QDialog::showEvent(event);
}

void SettingsDialog::loadPage(int index)
{
    // Indexes below m_checkPages.size() are the check pages in tab order; the working-folder page
    // is matched by WorkingFolderPage.
    if (index >= 0 && index < m_checkPages.size()) {
        if (!m_checkPages.at(index)->isLoaded()) {
            m_checkPages.at(index)->load(values.settings);
        }
    } else if (index == WorkingFolderPage && !m_workingPage->isLoaded()) {
        m_workingPage->load(values.workingFolder);
    }
}

void SettingsDialog::accept()
{
    for (const CheckBoxPage* page : m_checkPages) {
        page->store(values.settings);
    }
    m_workingPage->store(values.workingFolder);
    firstPage = m_tabs->currentIndex();
    QDialog::accept();
}
