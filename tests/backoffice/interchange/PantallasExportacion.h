#pragma once
// What the export screens' window tests share: the export dialog driven
// from a screen's "Aceptar"; and a copy of the shared install with the
// accounting day (DiaContable.h) on a clock of 5 March 2024 at 18:00, no
// file opened by the desktop, the screen of an option opened through the
// menu with its parameter dialog handled by the test, the screen's ';' text
// written to a file of the test's folder, and the store detail.
#include "backoffice/catalogs/UntPsCartillaAlmacenes.h"
#include "backoffice/interchange/UntExportaciones.h"
#include "platform/Reloj.h"
#include "printing/UntExportarGrilla.h"
#include "tests/backoffice/core/MarcoPrueba.h"
#include "tests/backoffice/interchange/ArchivosExportados.h"
#include "tests/backoffice/interchange/DiaContable.h"
#include "tests/support/EntornoQt.h"
#include "tests/support/ProgramasPrueba.h"

#include <QDesktopServices>
#include <QPointer>

#include <functional>

namespace prueba {

inline const QDate kDiaContable(2024, 3, 5);

// "Aceptar" of the screen and, in the export dialog, the format and the file
// (empty: the one proposed), "Aceptar"; returns the file proposed.
inline QString ExportarCon(TFrmExportaciones* f, FormatoExportacion formato, const QString& ruta = {}) {
    QString propuesto;
    bool visto = false;
    EnModalDe<TFrmExportarGrilla>([&](TFrmExportarGrilla* d) {
        visto = true;
        propuesto = d->Archivo();
        d->SetFormato(formato);
        if (!ruta.isEmpty())
            d->SetArchivo(ruta);
        d->BtnAceptarClick();
        if (d->isVisible())
            d->reject();
    });
    f->cxButton1Click();
    Esperar();
    EXPECT_TRUE(visto);
    return propuesto;
}

class PruebaExportaciones : public PruebaBackroom {
protected:
    void SetUp() override {
        PruebaBackroom::SetUp();
        plataforma::FijarReloj(QDateTime(kDiaContable, QTime(18, 0)));
        // The accounting day's copy too: the login makes none of it.
        prueba::CopiaDiariaYaHecha(inst_);
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &direcciones_, "Abrir");
        for (const QString& s : SentenciasDiaContable())
            Ejecutar(s);
    }
    void TearDown() override {
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        plataforma::FijarReloj({});
        PruebaBackroom::TearDown();
    }

    // The screen of the option with its dialog handled by accion.
    template <class D>
    QPointer<TFrmExportaciones> Abrir(int opcion, std::function<void(D*)> accion) {
        Principal();
        bool visto = false;
        EnModalDe<D>([&](D* d) {
            visto = true;
            accion(d);
        });
        // Held before the events run: a cancelled screen goes with them.
        OpcionSeleccionada = opcion;
        QPointer<TFrmExportaciones> f = qobject_cast<TFrmExportaciones*>(Principal()->AbrirOpcion(opcion));
        Esperar();
        EXPECT_TRUE(visto) << opcion;
        return f;
    }
    // The screen's "Aceptar", the ';' text to archivo in the export dialog;
    // propuesto gets the file the dialog proposed.
    QByteArray Exportar(TFrmExportaciones* f, const char* archivo, QString* propuesto = nullptr) {
        const QString ruta = carpeta_ + u'/' + QLatin1String(archivo);
        const QString p = ExportarCon(f, FormatoExportacion::TextoSeparado, ruta);
        if (propuesto)
            *propuesto = p;
        return Leer(ruta);
    }
    // The store detail of option 4231, opened to be modified.
    TFrmPsDetalleCartillaAlmacenes* DetalleAlmacen() {
        auto* l = AbrirPantalla<TFrmPsCartillaAlmacenes>(4231);
        l->Grilla()->setFocus();
        Esperar();
        l->MnuModificarClick();
        Esperar();
        return l->findChildren<TFrmPsDetalleCartillaAlmacenes*>(Qt::FindDirectChildrenOnly).value(0);
    }

    Direcciones direcciones_;
};

}  // namespace prueba
