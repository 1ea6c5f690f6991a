#pragma once
// The grids the export tests write: a flat list of products as a data-set
// grid shows them (formatted text to display, the stored number under
// Qt::UserRole, numbers aligned right) and the same products in groups.
#include <QStandardItemModel>

#include <memory>

namespace prueba {

inline QList<QStandardItem*> FilaProducto(const QString& codigo, const QString& descripcion, const QString& texto,
                                          double valor) {
    auto* c = new QStandardItem(codigo);
    auto* d = new QStandardItem(descripcion);
    auto* v = new QStandardItem(texto);
    v->setData(valor, Qt::UserRole);
    v->setData(int(Qt::AlignRight | Qt::AlignVCenter), Qt::TextAlignmentRole);
    return {c, d, v};
}

inline void Titulos(QStandardItemModel& m) {
    m.setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Descripción"), QStringLiteral("Valor")});
}

inline std::unique_ptr<QStandardItemModel> ModeloPlano() {
    auto m = std::make_unique<QStandardItemModel>();
    Titulos(*m);
    m->appendRow(FilaProducto(QStringLiteral("001"), QStringLiteral("Café molido <250 g>"), QStringLiteral("12,500.50"),
                              12500.5));
    m->appendRow(
        FilaProducto(QStringLiteral("002"), QStringLiteral("Jabón \"Año\" & ñapa"), QStringLiteral("980.00"), 980));
    m->appendRow(FilaProducto(QStringLiteral("10003"), QString(), QStringLiteral("1,234,567.25"), 1234567.25));
    return m;
}

// Bebidas (Gaseosas: two products; one product of its own) and Aseo (one).
inline std::unique_ptr<QStandardItemModel> ModeloAgrupado() {
    auto m = std::make_unique<QStandardItemModel>();
    Titulos(*m);
    auto* bebidas = new QStandardItem(QStringLiteral("Bebidas (3)"));
    auto* gaseosas = new QStandardItem(QStringLiteral("Gaseosas (2)"));
    gaseosas->appendRow(
        FilaProducto(QStringLiteral("101"), QStringLiteral("Cola 1.5 l"), QStringLiteral("4,200.00"), 4200));
    gaseosas->appendRow(
        FilaProducto(QStringLiteral("102"), QStringLiteral("Limón 400 ml"), QStringLiteral("1,800.00"), 1800));
    bebidas->appendRow(gaseosas);
    bebidas->appendRow(
        FilaProducto(QStringLiteral("110"), QStringLiteral("Agua 600 ml"), QStringLiteral("1,500.00"), 1500));
    auto* aseo = new QStandardItem(QStringLiteral("Aseo (1)"));
    aseo->appendRow(
        FilaProducto(QStringLiteral("201"), QStringLiteral("Jabón de baño"), QStringLiteral("3,250.75"), 3250.75));
    m->appendRow(bebidas);
    m->appendRow(aseo);
    return m;
}

}  // namespace prueba
