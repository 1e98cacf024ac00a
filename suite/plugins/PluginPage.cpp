/*
 * Builds a modal Qt dialog with a slider and a number label for each control, and runs it until it
 * is closed. Sliders count whole steps, so StepOf places a value on the scale and ValueAt turns a
 * moved slider back into a value. The caller's vector changes during the dialog and is restored
 * unless OK was pressed.
 */
#include "suite/plugins/PluginPage.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace suiteplugins {

namespace {

constexpr int kSteps = 1000;

// Linear over the range: from -20 to 20, step 750 gives -20 + 40 * 750 / 1000 = 10.
double ValueAt(const ControlPort& c, int step)
{
    return c.Clamp(c.minimum + (c.maximum - c.minimum) * step / double(kSteps));
}

int StepOf(const ControlPort& c, double v)
{
    // A control with a single possible value would otherwise divide by zero.
    if (c.maximum == c.minimum) return 0;
    return int(std::lround((v - c.minimum) / (c.maximum - c.minimum) * kSteps));
}

}  // namespace

bool ShowPluginPage(const std::string& caption, const std::vector<ControlPort>& controls, std::vector<float>& values)
{
    // Widgets need a QApplication; the cast gives null both for no application and for a console
    // or GUI-only one.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
    const std::vector<float> before = values;
    QDialog page(QApplication::activeWindow());
    page.setObjectName("PluginPage");
    page.setWindowTitle(QString::fromStdString(caption));
    auto* layout = new QVBoxLayout(&page);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    for (size_t k = 0; k < controls.size(); ++k) {
        const ControlPort& c = controls[k];
        auto* slider = new QSlider(Qt::Horizontal, &page);
        slider->setObjectName(QString::fromStdString(c.name));
        slider->setRange(0, kSteps);
        // Set before the signal is connected, so a value lying between two steps is not rounded
        // until the user moves the slider.
        slider->setValue(StepOf(c, values[k]));
        auto* shown = new QLabel(QString::number(values[k]), &page);
        // The vectors are captured by reference, which holds because exec returns before this
        // function does; k and shown change per turn and are copied.
        QObject::connect(slider, &QSlider::valueChanged, &page, [&, k, shown](int step) {
            values[k] = float(ValueAt(controls[k], step));
            shown->setText(QString::number(values[k]));
        });
        auto* row = new QHBoxLayout;
        row->addWidget(slider);
        row->addWidget(shown);
        form->addRow(QString::fromStdString(c.name), row);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &page);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &page, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &page, &QDialog::reject);
    layout->addWidget(buttons);
    if (page.exec() != QDialog::Accepted) values = before;
    return true;
}

}  // namespace suiteplugins
