#pragma once
// The window tests of the inventory capture screens: a copy of the shared
// install with the inventory tests' store, boxes answered by their text,
// keys on the line grids, and the screen of an option with its type chosen
// and its lines open.
#include "common/DBCaptura.h"
#include "common/FncQuorvi.h"
#include "platform/Mensajes.h"
#include "printing/ImpresionDocumentos.h"
#include "printing/UntImpresorFormas.h"
#include "tests/backoffice/core/MarcoPrueba.h"
#include "tests/backoffice/inventory/TiendaInventario.h"
#include "tests/printing/ImpresoraFalsa.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <map>
#include <memory>

namespace prueba {

class PruebaCaptura : public PruebaBackroom {
protected:
    void SetUp() override {
        PruebaBackroom::SetUp();
        for (const QString& s : SentenciasTiendaInventario())
            Ejecutar(s);
        Responder(QList<int>{mrYes, mrOk});
    }
    void TearDown() override {
        impresion::InstalarElegirSalida({});
        impresora_.reset();
        PruebaBackroom::TearDown();
    }
    // Documents go to the fake printer, each job a PDF in the test's folder
    // (archivosPdf), the output dialog answered with the printer.
    ImpresoraFalsa& ImprimirEnPdf() {
        auto impresora = std::make_unique<ImpresoraFalsa>();
        ImpresoraFalsa& falsa = *impresora;
        falsa.carpetaPdf = carpeta_;
        impresora_ = std::make_unique<ImpresoraInstalada>(std::move(impresora));
        impresion::InstalarElegirSalida([](impresion::TSalidaImpresion& s) {
            s = {true, false, impresion::kDestinoImpresora};
            return true;
        });
        return falsa;
    }
    // Boxes answered by their text's beginning (the rest with their default),
    // each kept as "<caption> | <text>".
    void ResponderSegun(std::map<QString, int> respuestas) {
        plataforma::InstalarRespondedor([this, respuestas](const plataforma::Mensaje& m) {
            mensajes_ << m.titulo + QStringLiteral(" | ") + m.texto;
            for (const auto& [inicio, r] : respuestas)
                if (m.texto.startsWith(inicio) && m.resultados.contains(r))
                    return r;
            return m.resultados.value(m.porDefecto);
        });
    }
    // The screen of the option with the type chosen and the lines started
    // (without a type, as the menu opens it).
    template <class T>
    T* AbrirCaptura(int opcion, const QString& tipo = {}) {
        auto* f = AbrirPantalla<T>(opcion);
        if (!f || tipo.isEmpty())
            return f;
        const int i = f->CmbTipo()->findText(tipo);
        EXPECT_GE(i, 0) << tipo.toStdString();
        f->CmbTipo()->setCurrentIndex(i);
        f->TipoElegido(i);
        f->EntrarLineas();
        Esperar();
        return f;
    }
    // What a user types into a name cell to find the store's product: "AR"
    // for ARROZ (100), "PA" for PANELA (101).
    static QString Inicio(int codigo) { return codigo == 100 ? QStringLiteral("AR") : QStringLiteral("PA"); }
    // A key on a grid, through its cell editor while it shows.
    static void Tecla(datos::TDBCaptura* g, int tecla, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* destino = g;
        if (g->InplaceEditor() && g->InplaceEditor()->isVisible())
            destino = g->InplaceEditor();
        QTest::keyClick(destino, Qt::Key(tecla), mods);
        Esperar();
    }
    // Types texto into the grid's current cell and leaves it with Enter.
    static void Escribir(datos::TDBCaptura* g, const QString& texto) {
        QLineEdit* e = g->InplaceEditor();
        ASSERT_TRUE(e && e->isVisible());
        e->selectAll();
        QTest::keyClicks(e, texto);
        Tecla(g, Qt::Key_Return);
    }
    // Types texto into an edit, replacing it, and presses Enter.
    static void Escribir(QLineEdit* e, const QString& texto) {
        e->selectAll();
        QTest::keyClicks(e, texto);
        QTest::keyClick(e, Qt::Key_Return);
        Esperar();
    }

private:
    std::unique_ptr<ImpresoraInstalada> impresora_;
};

}  // namespace prueba
