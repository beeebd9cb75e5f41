/*
 * Builds one check box per binding in a column closed by a stretch, then moves values between the
 * boxes and a SettingsRecord through the bindings' pointers to members. store has an effect only
 * after load. Subclasses look boxes up by key and insert their own rows above the stretch.
 */
#include "dialogs/settings/CheckBoxPage.h"

#include "views/common/WindowText.h"

#include <QCheckBox>
#include <QVBoxLayout>

CheckBoxPage::CheckBoxPage(const QString& title, const QList<Binding>& bindings, QWidget* parent)
    : QWidget(parent), m_title(title), m_bindings(bindings)
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    for (const Binding& binding : m_bindings) {
        auto* box = new QCheckBox(WindowText(binding.text));
        box->setObjectName(QLatin1String(binding.key));
        m_boxes.append(box);
        layout->addWidget(box);
    }
    layout->addStretch(1);
}

void CheckBoxPage::load(const SettingsRecord& record)
{
    m_record = record;
    for (qsizetype i = 0; i < m_bindings.size(); ++i) {
        // Box i is the one made for binding i in the constructor. An inverted binding flips the
        // value, so a field that is true shows an unticked box.
        const bool set = record.*(m_bindings.at(i).field);
        m_boxes.at(i)->setChecked(m_bindings.at(i).inverted ? !set : set);
    }
    m_loaded = true;
}

void CheckBoxPage::store(SettingsRecord& record) const
{
    // A page that was never loaded writes nothing, so its untouched boxes cannot overwrite the
    // record.
    if (!m_loaded) {
        return;
    }
    for (qsizetype i = 0; i < m_bindings.size(); ++i) {
        const bool ticked = m_boxes.at(i)->isChecked();
        record.*(m_bindings.at(i).field) = m_bindings.at(i).inverted ? !ticked : ticked;
    }
}

void CheckBoxPage::addBelowBoxes(QLayout* row)
{
    auto* column = static_cast<QVBoxLayout*>(layout());
    // The stretch is the last item, at count() - 1; inserting at that index keeps each new row
    // above it, and repeated calls stack rows in call order.
    column->insertLayout(column->count() - 1, row); // above the closing stretch
}

QCheckBox* CheckBoxPage::boxOf(const char* key) const
{
    for (qsizetype i = 0; i < m_bindings.size(); ++i) {
        if (qstrcmp(m_bindings.at(i).key, key) == 0) {
            return m_boxes.at(i);
        }
    }
    // Null for a key that no binding has.
    return nullptr;
}
