// The Spanish texts of the library parts: the replacement table and Qt's
// own translation.
#include "backoffice/core/UntPsTraduccion.h"

#include "tests/support/EntornoQt.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QPushButton>
#include <QRegularExpression>

namespace {

QUORVI_ENTORNO(new prueba::EntornoQt);

// The library's own text goes in as the fallback, so an identity without a replacement comes back
// as the library shows it, and one with a replacement comes back translated.
QString Texto(const char* identidad) {
    const QString id = QString::fromUtf8(identidad);
    return cxGetResourceString(id, TextoBibliotecaRecurso(id));
}

// The placeholders of a text, in order.
QStringList Marcadores(const QString& texto) {
    // "%d%%" stands before "%d" because the alternatives are tried from left to right. "Completed
    // %d%%" therefore gives the single marker "%d%%", and a translation that lost the doubled
    // percent sign would differ.
    static const QRegularExpression marcador(QStringLiteral("%d%%|%s|%d|#"));
    QStringList encontrados;
    for (const QRegularExpressionMatch& m : marcador.globalMatch(texto))
        encontrados << m.captured();
    return encontrados;
}

// Fills "%s" placeholders in order, as the charts do.
QString Rellenar(QString texto, const QStringList& valores) {
    // Each pass replaces the first "%s" still left, so the values land in reading order. There may
    // be no more values than placeholders, and a value should not itself contain "%s", as the next
    // pass would fill it.
    for (const QString& v : valores)
        texto.replace(texto.indexOf(QStringLiteral("%s")), 2, v);
    return texto;
}

class Traduccion : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Before the registration the library's own texts show.
        ASSERT_EQ(Texto("filtro.AND"), QStringLiteral("AND"));
        // The replacements stay in force for the tests that follow, so they are registered once
        // for the suite and only after the check above, which would otherwise read "Y". If that
        // ASSERT fails, it leaves the function before this call.
        TraducirRecursos();
    }
};

TEST_F(Traduccion, LasFilasQueDicenComoSeHablaQuedanTalCual) {
    // The texts are compared character by character, with their leading and trailing blanks and
    // their spelling as it stands in the table. A change of one letter there has to be made here
    // too.
    const std::pair<const char*, const char*> filas[] = {
        {"general.Can't create the registry key: \\%s", " No se pudo crear la clave de registro: \\%s"},
        {"general.Invalid property element: %s", "Elemento inválido de la característica: %s"},
        {"filtro.AND", "Y"},
        {"filtro.NOT AND", "NO Y"},
        {"filtro.<root>", "<raíz>"},
        {"filtro.<empty>", "<vacio>"},
        {"filtro.equals", "Igual a"},
        {"filtro.is less than", "Menor a"},
        {"editor.True", "Verdadero"},
        {"editor.False", "Falso"},
        {"editor.&OK", "&Aceptar"},
        {"editor.&Cancel", "&Cancelar"},
        {"editor.Invalid Date", "Fecha invalida"},
        {"general.The source stream is not assigned", "The source stream does not assigned"},
        {"general.Tabs.Count = 0", "Tabs.Count,0"},
        {"grid.Sort Ascending", "Ordenar ascendentemente"},
        {"grid.Group By Box", "Habilitar caja de agrupamiento"},
        {"grid.Field Chooser", "Campo de seleccción"},
        {"grid.Sum", "Sumatoria"},
        {"grid.Count", "Conteo"},
        {"grid.Delete record?", "¿Desea eliminar el registro?"},
        {"grid.<Filter is Empty>", "<El filtro esta vacio>"},
        {"grid.Drag a column header here to group by that column",
         "Arrastre el título de la columna para agrupar por esta."},
        {"grid.Click here to show/hide/move columns", "Haga clic aqui para mostrar, ocultar ó mover columnas"},
        {"grupofecha.Last 30 days", "Los últimos 30 Días"},
        {"impresion.Move &Up", "Mover &Arriva"},
        {"impresion.There are no pages to display", "No hay páginas para mostrar"},
        {"impresion.Generating Report. Completed %d%%", "Generando Reporte. Completedo %d%%"},
        {"impresion.Page Setup", "Configuración de página"},
        {"impresion. Print Order ", " Imprimir secciones fuera de rango"},
        {"impresion.Printed On ", "Impreso En "},
        {"impresion.Page # of Pages #", "Página # de # "},
        {"color.Money Green", "Verde moneda"},
    };
    for (const auto& [id, esperado] : filas)
        EXPECT_EQ(Texto(id), QString::fromUtf8(esperado)) << id;
}

TEST_F(Traduccion, FiltrosBooleanosResumenesYPieDeLaVistaPrevia) {
    EXPECT_EQ((QStringList{Texto("filtro.AND"), Texto("filtro.OR"), Texto("filtro.NOT AND"), Texto("filtro.NOT OR")}),
              (QStringList{"Y", "O", "NO Y", "NO O"}));
    EXPECT_EQ(Texto("editor.True"), QStringLiteral("Verdadero"));
    // The "#2" ending sets apart a further identity with the same library text. The table check
    // below accepts that form.
    EXPECT_EQ(Texto("editor.False#2"), QStringLiteral("Falso"));
    QStringList resumenes;
    for (const char* r : {"grid.Sum", "grid.Min", "grid.Max", "grid.Count", "grid.Average", "grid.None"})
        resumenes << Texto(r);
    EXPECT_EQ(resumenes, (QStringList{"Sumatoria", "Mínimo", "Máximo", "Conteo", "Promedio", "Ninguno"}));
    // The numbers replace the "#" signs from left to right, and the trailing blank of the
    // translation stays.
    EXPECT_EQ(RellenarNumerales(Texto("impresion.Page # of Pages #"), {3, 7}), QStringLiteral("Página 3 de 7 "));
    // With fewer numbers than signs, the signs left over remain in the text.
    EXPECT_EQ(RellenarNumerales(QStringLiteral("# y #"), {1}), QStringLiteral("1 y #"));
    EXPECT_EQ(Rellenar(Texto("grafico.%s for %s is %s"), {"Ventas", "Enero", "120"}),
              QStringLiteral("Ventas para Enero es 120"));
}

TEST_F(Traduccion, UnTextoSinFilaOQueDevuelveElDeLaBibliotecaSeVeComoLaBiblioteca) {
    // This identity has no row, so the fallback passed in comes back unchanged.
    EXPECT_EQ(cxGetResourceString(u"grid.Unknown text", QStringLiteral("Unknown text")),
              QStringLiteral("Unknown text"));
    EXPECT_EQ(Texto("filtro.Use"), QStringLiteral("Use"));
    // A later registration changes only the replacement.
    cxSetResourceString(u"grid.Sum", QStringLiteral("Suma"));
    EXPECT_EQ(Texto("grid.Sum"), QStringLiteral("Suma"));
    // The table's own text is put back because the registration is shared by the whole suite. The
    // row check in the next test would read "Suma" where the table says "Sumatoria".
    cxSetResourceString(u"grid.Sum", QStringLiteral("Sumatoria"));
}

TEST_F(Traduccion, CadaFilaGuardaLosMarcadoresEnOrdenYLosAceleradores) {
    const QList<TFilaRecurso> tabla = TablaTraduccion();
    EXPECT_EQ(tabla.size(), FilasTraduccion());
    // This is a floor and not an exact count, so rows can be added without touching the test.
    EXPECT_GT(FilasTraduccionCambiadas(), 900);
    QStringList identidades;
    for (const TFilaRecurso& f : tabla) {
        identidades << f.identidad;
        // Placeholders are filled by position, so they must keep their kind, number and order.
        // "Page # of Pages #" and "Página # de # " both give two "#" markers.
        EXPECT_EQ(Marcadores(f.traduccion), Marcadores(f.biblioteca)) << f.identidad.toStdString();
        // Only the presence of an accelerator is compared, not its letter: "Move &Up" and "Mover
        // &Arriva" agree.
        EXPECT_EQ(f.traduccion.count(u'&') > 0, f.biblioteca.count(u'&') > 0) << f.identidad.toStdString();
        // Reading the text through its identity shows that the registration really took over this
        // row.
        EXPECT_EQ(Texto(f.identidad.toUtf8().constData()), f.traduccion);
        // An identity is a group prefix and the library text, as in "grid.Sum", optionally
        // followed by "#" and a suffix.
        EXPECT_TRUE(f.identidad.endsWith(f.biblioteca) || f.identidad.contains(f.biblioteca + u'#'))
            << f.identidad.toStdString();
    }
    // Removing the duplicates shortens the list if an identity occurs twice, and the size then no
    // longer matches the table.
    identidades.removeDuplicates();
    EXPECT_EQ(identidades.size(), tabla.size()) << "una identidad repetida";
}

TEST_F(Traduccion, LosDialogosDeQtHablanEspanol) {
    // button() gives null for a standard button that was not asked for, so the two read below have
    // to be among these flags.
    QDialogButtonBox botones(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes);
    EXPECT_EQ(botones.button(QDialogButtonBox::Ok)->text(), QStringLiteral("&Aceptar"));
    EXPECT_EQ(botones.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("&Cancelar"));
}

}  // namespace
