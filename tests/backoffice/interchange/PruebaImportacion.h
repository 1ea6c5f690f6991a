#pragma once
// What the import screens' window tests share: the layout's ';' lines, the
// fixture files, choosing the file in the dialog, saving, ticking update
// boxes and watching the progress window's counts.
#include "backoffice/interchange/DisenosImportacion.h"
#include "backoffice/interchange/UntGuardarProgreso.h"
#include "backoffice/interchange/UntImportaciones.h"
#include "tests/backoffice/core/MarcoPrueba.h"
#include "tests/support/EntornoQt.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <map>
#include <span>
#include <string>

namespace prueba {

inline QString Dato(const char* nombre) { return QStringLiteral(DATOS_DIR "/") + QLatin1String(nombre); }

using Valores = std::map<std::string, QString>;

// One ';' line of a layout: the given columns, the others empty; with
// comillas, a CSV line whose values are quoted (they may hold ';').
inline QByteArray Linea(std::span<const TCampoImportacion> diseno, const Valores& valores, bool comillas = false) {
    QStringList celdas;
    for (const TCampoImportacion& c : diseno) {
        const auto it = valores.find(c.Nombre);
        const QString v = it == valores.end() ? QString() : it->second;
        celdas << (comillas ? u'"' + QString(v).replace(u'"', QStringLiteral("\"\"")) + u'"' : v);
    }
    return celdas.join(u';').toUtf8() + "\r\n";
}

// Watches the progress window while it shows: the last counts it wrote.
class VigiaContadores : public QObject {
public:
    VigiaContadores() {
        connect(&reloj_, &QTimer::timeout, this, [this] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* p = qobject_cast<TfrmGuardarProgreso*>(w)) {
                    adicionados = p->Contador(QStringLiteral("Adicionados:"))->text();
                    procesados = p->Contador(QStringLiteral("Procesados:"))->text();
                    barra = p->PbProgreso()->value();
                }
        });
        reloj_.start(0);
    }
    QString adicionados, procesados;
    int barra = -1;

private:
    QTimer reloj_;
};

class PruebaImportacion : public PruebaBackroom {
protected:
    QString Archivo(const QByteArray& contenido, const QString& nombre = QStringLiteral("importar.txt")) {
        const QString ruta = carpeta_ + u'/' + nombre;
        QFile f(ruta);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(contenido);
        return ruta;
    }

    // "Importar" with the file chosen in the dialog as a user chooses it.
    void Leer(TFrmImportaciones* f, const QString& ruta) {
        prueba::EnModalDe<QFileDialog>([ruta](QFileDialog* d) {
            d->selectNameFilter(QStringLiteral("Todos los archivos (*)"));
            d->selectFile(ruta);
            static_cast<QDialog*>(d)->accept();
        });
        f->BtBtnAceptar()->click();
        Esperar();
        ASSERT_EQ(f->BtBtnAceptar()->text(), u"Guardar");
    }
    void Guardar(TFrmImportaciones* f) {
        QPointer<TFrmImportaciones> vigilada = f;
        f->BtBtnAceptar()->click();
        Esperar();
        EXPECT_TRUE(vigilada.isNull()) << "la pantalla sigue abierta";
    }
    static void Marcar(const QList<QCheckBox*>& casillas, const QStringList& columnas) {
        for (QCheckBox* c : casillas)
            if (columnas.contains(c->objectName().mid(3)))
                c->click();
    }
    QString Errores(TFrmImportaciones* f) { return f->TextoErrores(); }
};

}  // namespace prueba
