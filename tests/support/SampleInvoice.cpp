// velmira_sample_invoice FILE: writes the invoice PDF of the README (InvoicePdf), the sample
// that samples/invoice.pdf holds.

#include <QFile>
#include <iostream>

#include "tests/support/DocumentDrawing.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: velmira_sample_invoice FILE\n";
        return 2;
    }
    const QByteArray pdf =
        velmira::testing::InvoicePdf("https://pay.example.com/invoice/2026-0117?amount=12800");
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size() || !file.flush()) {
        std::cerr << "velmira_sample_invoice: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
