/*
 * Offers the first-run choice between creating an encrypted folder in the documents folder and
 * choosing one to register. Each of the two choice buttons records its value in `choice` through
 * RecordChoiceOnClick, and Cancel rejects. The constructor builds the buttons and layout, and
 * initDialog only fits the window to its contents and reports success.
 */
#include "dialogs/registration/FirstRegistrationDialog.h"

#include "dialogs/common/ChoiceButton.h"
#include "views/common/WindowText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

FirstRegistrationDialog::FirstRegistrationDialog(QWidget* parent) : OpeningDialog(parent)
{
    setWindowTitle(WindowText("ガイダンス（初期設定）"));
    auto* create =
        new QPushButton(WindowText("マイドキュメントに暗号フォルダーを作成する （初めての方にお勧め）"));
    auto* choose = new QPushButton(WindowText("暗号フォルダーを選択して登録する"));
    auto* cancel = new QPushButton(WindowText("キャンセル"));
    create->setObjectName(QStringLiteral("createButton"));
    choose->setObjectName(QStringLiteral("chooseButton"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // The two choice buttons share one size rule: at least 480 pixels wide, or wider when the text
    // needs it. For example, text 500 pixels wide gives 500 + 2 × 24 = 548.
    for (QPushButton* button : {create, choose}) {
        // Room on both sides of the text, whatever the language makes of it.
        constexpr int TextMargin = 24;
        button->setMinimumHeight(40);
        button->setMinimumWidth(
            qMax(480, button->fontMetrics().horizontalAdvance(button->text()) + 2 * TextMargin));
        // With auto-default off on both choice buttons, Enter keeps triggering the create button,
        // the only default, whichever of the two has focus.
        button->setAutoDefault(false);
    }
    create->setDefault(true);
    RecordChoiceOnClick(this, create, &choice, CreateInDocuments);
    RecordChoiceOnClick(this, choose, &choice, ChooseFolder);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(create);
    layout->addSpacing(6);
    layout->addWidget(choose);
    layout->addSpacing(12);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(cancel);
    layout->addLayout(bottom);
}

bool FirstRegistrationDialog::initDialog()
{
    fitToContents();
    return true;
}
