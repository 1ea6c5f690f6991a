// The database-bound table: fields from the engine's description, the rows
// written by key (or by RDB$DB_KEY), what triggers leave read back, the item
// model over it, and the errors of a write.
#include "backoffice/core/TablaBD.h"

#include "common/ModeloDataSet.h"
#include "platform/Firebird.h"
#include "tests/support/BasesCompartidas.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace datos;

namespace {

class TablaBD : public prueba::PruebaConMensajes {
protected:
    void SetUp() override {
        PruebaConMensajes::SetUp();
        ruta_ = prueba::CopiarBase(prueba::Base::Tienda, carpeta_ + QStringLiteral("/QVADPS01.PJQ"));
        db_.Open(prueba::ConexionLocal(ruta_));
    }
    // What another connection reads once tr_ has committed.
    QString Valor(const QString& sql) {
        fb::Database otra;
        otra.Open(prueba::ConexionLocal(ruta_));
        return prueba::Valor(otra, sql);
    }
    QString ruta_;
    fb::Database db_;
    fb::Transaction tr_{db_, fb::Transaction::Modo::LecturaConfirmada, fb::Transaction::kSinEspera};
};

TEST_F(TablaBD, CamposDeLaDescripcionDeLaTabla) {
    TTablaBD t(tr_, QStringLiteral("usuario"));
    EXPECT_EQ(t.TableName(), u"USUARIO");
    EXPECT_EQ(t.Clave(), QStringList{QStringLiteral("CODIGO")});
    struct Caso {
        const char* campo;
        TFieldType tipo;
        int tamano;
        bool requerido;
    } casos[] = {{"CODIGO", ftInteger, 0, true},
                 {"CLAVE", ftString, 100, false},
                 {"SEXO", ftFixedChar, 1, false},
                 {"TOPE_DEVOLUCION", ftFloat, 0, false},
                 {"INCREMENTAR_PRECIO", ftSmallint, 0, false}};
    for (const Caso& c : casos) {
        const TField& f = t.FieldByName(QLatin1String(c.campo));
        EXPECT_EQ(f.DataType(), c.tipo) << c.campo;
        EXPECT_EQ(f.Size(), c.tamano) << c.campo;
        EXPECT_EQ(f.Required(), c.requerido) << c.campo;
    }
    t.Open();
    EXPECT_EQ(t.RecordCount(), 2);
    EXPECT_TRUE(t.Locate(QStringLiteral("USUARIO"), {QStringLiteral("CAJERO")}));
    EXPECT_EQ(t.FieldByName(QStringLiteral("CODIGO")).AsInteger(), 2);
}

TEST_F(TablaBD, InsertaActualizaYBorraPorLaClaveAnterior) {
    TTablaBD t(tr_, QStringLiteral("UNIDAD"));
    t.SetIndexFieldNames(QStringLiteral("CODIGO"));
    t.Open();
    const int antes = t.RecordCount();
    t.Append();
    t.FieldByName(QStringLiteral("CODIGO")).SetAsInteger(50);
    t.FieldByName(QStringLiteral("NOMBRE")).SetAsString(QStringLiteral("Caja x 12"));
    t.Post();
    EXPECT_EQ(t.RecordCount(), antes + 1);
    // The key itself changes: the update goes by the old value.
    t.Edit();
    t.FieldByName(QStringLiteral("CODIGO")).SetAsInteger(51);
    t.FieldByName(QStringLiteral("SIGLA")).SetAsString(QStringLiteral("CJ12"));
    t.Post();
    tr_.CommitRetaining();
    EXPECT_EQ(Valor(QStringLiteral("SELECT NOMBRE || '/' || SIGLA FROM UNIDAD WHERE CODIGO = 51")), u"Caja x 12/CJ12");
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM UNIDAD WHERE CODIGO = 50")), u"0");
    t.Delete();
    tr_.CommitRetaining();
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM UNIDAD WHERE CODIGO = 51")), u"0");
    EXPECT_EQ(t.RecordCount(), antes);
}

// A table without a primary key is written through the row's RDB$DB_KEY.
TEST_F(TablaBD, SinClavePrimariaEscribePorDbKey) {
    TTablaBD t(tr_, QStringLiteral("PARAMETROS_GENERALES"));
    EXPECT_TRUE(t.Clave().isEmpty());
    t.Open();
    ASSERT_EQ(t.RecordCount(), 1);
    t.Edit();
    t.FieldByName(QStringLiteral("CENTRO_COSTO")).SetAsString(QStringLiteral("CC-9"));
    t.Post();
    t.Append();
    t.FieldByName(QStringLiteral("CENTRO_COSTO")).SetAsString(QStringLiteral("OTRO"));
    t.Post();
    // A row written in this session keeps the key the engine gave it.
    t.Delete();
    tr_.CommitRetaining();
    EXPECT_EQ(Valor(QStringLiteral("SELECT LIST(CENTRO_COSTO) FROM PARAMETROS_GENERALES")), u"CC-9");
}

// What the trigger sets (NIVEL from the code's length) is in the row after
// the post, without reading the table again.
TEST_F(TablaBD, LosValoresDeLosDisparadoresVuelvenALaFila) {
    fb::Query(db_, tr_, QStringLiteral("INSERT INTO ESTRUCTURA_CLASIFICACION (NIVEL, NUMERO_DIGITOS) VALUES (1, 2)"))
        .ExecQuery();
    fb::Query(db_, tr_, QStringLiteral("INSERT INTO ESTRUCTURA_CLASIFICACION (NIVEL, NUMERO_DIGITOS) VALUES (2, 3)"))
        .ExecQuery();
    TTablaBD t(tr_, QStringLiteral("CLASIFICACION"));
    t.Open();
    t.AppendRecord({QStringLiteral("10"), QStringLiteral("Granos")});
    t.AppendRecord({QStringLiteral("10001"), QStringLiteral("Arroz")});
    EXPECT_EQ(t.FieldByName(QStringLiteral("NIVEL")).AsInteger(), 2);
    ASSERT_TRUE(t.Locate(QStringLiteral("CODIGO"), {QStringLiteral("10")}));
    EXPECT_EQ(t.FieldByName(QStringLiteral("NIVEL")).AsInteger(), 1);
}

// The one item model serves the table: a cell typed in the grid is written.
TEST_F(TablaBD, ElModeloDeLosGridsEscribeEnLaTabla) {
    TTablaBD t(tr_, QStringLiteral("TURNO"));
    t.Open();
    TModeloDataSet m;
    m.SetDataSet(&t);
    ASSERT_EQ(m.rowCount(), t.RecordCount());
    const int columna = m.ColumnaDeCampo(QStringLiteral("NOMBRE"));
    ASSERT_GE(columna, 0);
    ASSERT_TRUE(m.setData(m.index(0, columna), QStringLiteral("Mañana"))) << m.UltimoError().toStdString();
    tr_.CommitRetaining();
    EXPECT_EQ(Valor(QStringLiteral("SELECT NOMBRE FROM TURNO WHERE CODIGO = 1")), u"Mañana");
    EXPECT_EQ(m.data(m.index(0, columna)).toString(), u"Mañana");
}

TEST_F(TablaBD, FiltroYOrden) {
    for (int i = 60; i < 65; ++i)
        fb::Query(db_, tr_, QStringLiteral("INSERT INTO UNIDAD (CODIGO, NOMBRE) VALUES (%1, 'U%1')").arg(i))
            .ExecQuery();
    TTablaBD t(tr_, QStringLiteral("UNIDAD"));
    t.SetIndexFieldNames(QStringLiteral("CODIGO"));
    t.SetFilter(QStringLiteral("CODIGO >= 62"));
    t.SetFiltered(true);
    t.Open();
    EXPECT_EQ(t.RecordCount(), 3);
    t.Last();
    EXPECT_EQ(t.FieldByName(QStringLiteral("CODIGO")).AsInteger(), 64);
    // A row edited out of the filter leaves the view but stays written.
    t.First();
    t.Edit();
    t.FieldByName(QStringLiteral("CODIGO")).SetAsInteger(10);
    t.Post();
    EXPECT_EQ(t.RecordCount(), 2);
    t.SetFiltered(false);
    EXPECT_TRUE(t.Locate(QStringLiteral("CODIGO"), {10}));
}

// Regression: a row posted to an ordered table stayed where it was typed (a
// new one at the end) until the table was read again.
TEST_F(TablaBD, UnaFilaGrabadaTomaSuLugarEnElOrden) {
    for (const auto& [codigo, nombre] : {std::pair{70, "BOLSA"}, std::pair{71, "DOCENA"}, std::pair{72, "FARDO"}})
        fb::Query(db_, tr_,
                  QStringLiteral("INSERT INTO UNIDAD (CODIGO, NOMBRE) VALUES (%1, '%2')")
                      .arg(codigo)
                      .arg(QLatin1String(nombre)))
            .ExecQuery();
    TTablaBD t(tr_, QStringLiteral("UNIDAD"));
    t.SetCondicionLectura(QStringLiteral("CODIGO >= 70"));
    t.SetIndexFieldNames(QStringLiteral("NOMBRE"));
    t.ReordenarAlGrabar = true;
    t.Open();
    TModeloDataSet m;
    m.SetDataSet(&t);
    const int columna = m.ColumnaDeCampo(QStringLiteral("NOMBRE"));
    const auto nombres = [&m, columna] {
        QStringList r;
        for (int f = 0; f < m.rowCount(); ++f)
            r << m.data(m.index(f, columna)).toString();
        return r.join(u',');
    };
    const auto actual = [&t] { return t.FieldByName(QStringLiteral("NOMBRE")).AsString(); };
    ASSERT_EQ(nombres(), u"BOLSA,DOCENA,FARDO");

    const struct {
        const char* caso;
        int codigo;  // 0: a new row
        const char* nombre;
        const char* orden;  // the grid's rows after the post
    } casos[] = {
        {"nueva en medio", 0, "CAJA", "BOLSA,CAJA,DOCENA,FARDO"},
        {"nueva al principio", 0, "ATADO", "ATADO,BOLSA,CAJA,DOCENA,FARDO"},
        {"nueva al final", 0, "ROLLO", "ATADO,BOLSA,CAJA,DOCENA,FARDO,ROLLO"},
        {"editada hacia el final", 70, "PAR", "ATADO,CAJA,DOCENA,FARDO,PAR,ROLLO"},
        {"editada hacia el principio", 72, "AMARRE", "AMARRE,ATADO,CAJA,DOCENA,PAR,ROLLO"},
        {"editada sin cambiar de lugar", 71, "DOCENAS", "AMARRE,ATADO,CAJA,DOCENAS,PAR,ROLLO"},
    };
    int siguiente = 73;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        if (c.codigo == 0) {
            t.Append();
            t.FieldByName(QStringLiteral("CODIGO")).SetAsInteger(siguiente++);
        } else {
            ASSERT_TRUE(t.Locate(QStringLiteral("CODIGO"), {c.codigo}));
            t.Edit();
        }
        t.FieldByName(QStringLiteral("NOMBRE")).SetAsString(QLatin1String(c.nombre));
        t.Post();
        EXPECT_EQ(nombres(), QLatin1String(c.orden));
        // The cursor stays on the row just written.
        EXPECT_EQ(actual(), QLatin1String(c.nombre));
        EXPECT_EQ(m.data(m.index(t.FilaActual(), columna)).toString(), QLatin1String(c.nombre));
    }
    // What a new reading gives, and the same order through a filter.
    const QString antes = nombres();
    t.Refrescar();
    EXPECT_EQ(nombres(), antes);
    t.SetFilter(QStringLiteral("CODIGO <> 71"));
    t.SetFiltered(true);
    EXPECT_EQ(nombres(), u"AMARRE,ATADO,CAJA,PAR,ROLLO");
    t.Append();
    t.FieldByName(QStringLiteral("CODIGO")).SetAsInteger(siguiente++);
    t.FieldByName(QStringLiteral("NOMBRE")).SetAsString(QStringLiteral("BULTO"));
    t.Post();
    EXPECT_EQ(nombres(), u"AMARRE,ATADO,BULTO,CAJA,PAR,ROLLO");
    t.SetFiltered(false);
    EXPECT_EQ(nombres(), u"AMARRE,ATADO,BULTO,CAJA,DOCENAS,PAR,ROLLO");

    // Without it a row stays where it was typed (a routine walks the rows
    // while it rewrites their order).
    t.ReordenarAlGrabar = false;
    t.First();
    t.Edit();
    t.FieldByName(QStringLiteral("NOMBRE")).SetAsString(QStringLiteral("ZUNCHO"));
    t.Post();
    EXPECT_EQ(nombres(), u"ZUNCHO,ATADO,BULTO,CAJA,DOCENAS,PAR,ROLLO");
}

TEST_F(TablaBD, ErroresDeLaGrabacion) {
    TTablaBD t(tr_, QStringLiteral("UNIDAD"));
    t.Traducciones = {{QStringLiteral("violation of PRIMARY or UNIQUE KEY"), QStringLiteral("Unidad repetida.")}};
    t.Open();
    const int antes = t.RecordCount();
    // A known fragment: its message, the row still being inserted.
    t.Append();
    t.FieldByName(QStringLiteral("CODIGO")).SetAsInteger(1);
    t.FieldByName(QStringLiteral("NOMBRE")).SetAsString(QStringLiteral("Repetida"));
    EXPECT_FALSE(t.Grabar());
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Error | Unidad repetida.")});
    EXPECT_EQ(t.State(), dsInsert);
    EXPECT_EQ(t.FieldByName(QStringLiteral("NOMBRE")).AsString(), u"Repetida");
    // Any other error comes as the engine raised it.
    t.Traducciones.clear();
    try {
        t.Grabar();
        ADD_FAILURE() << "sin error";
    } catch (const ErrorGrabacion&) {
        ADD_FAILURE() << "traducido";
    } catch (const fb::Error& e) {
        EXPECT_TRUE(e.Mensaje().contains(QStringLiteral("violation of PRIMARY or UNIQUE KEY")))
            << e.Mensaje().toStdString();
    }
    EXPECT_EQ(t.State(), dsInsert);
    t.Cancel();
    EXPECT_EQ(t.RecordCount(), antes);
}

// Regression: an update whose row another user deleted wrote nothing and
// reported success.
TEST_F(TablaBD, UnaFilaBorradaPorOtroNoSeDaPorGrabada) {
    fb::Database otra;
    otra.Open(prueba::ConexionLocal(ruta_));
    otra.ExecuteImmediate(QStringLiteral("INSERT INTO UNIDAD (CODIGO, NOMBRE) VALUES (70, 'Bulto')"));
    TTablaBD t(tr_, QStringLiteral("UNIDAD"));
    t.Open();
    otra.ExecuteImmediate(QStringLiteral("DELETE FROM UNIDAD WHERE CODIGO = 70"));
    ASSERT_TRUE(t.Locate(QStringLiteral("CODIGO"), {70}));
    t.Edit();
    t.FieldByName(QStringLiteral("NOMBRE")).SetAsString(QStringLiteral("Saco"));
    EXPECT_FALSE(t.Grabar());
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Error | ") + kMensajeNoEncontrado});
    EXPECT_EQ(t.State(), dsEdit);
}

// A row that another transaction changed and has not committed gives the
// lock message at once, and the table goes on working.
TEST_F(TablaBD, UnaFilaRetenidaDaElMensajeDeBloqueoSinEsperar) {
    fb::Transaction otra(db_, fb::Transaction::Modo::LecturaConfirmada, fb::Transaction::kSinEspera);
    fb::Query(db_, otra, QStringLiteral("UPDATE TURNO SET NOMBRE = 'Otra' WHERE CODIGO = 1")).ExecQuery();
    TTablaBD t(tr_, QStringLiteral("TURNO"));
    t.Open();
    t.Edit();
    t.FieldByName(QStringLiteral("NOMBRE")).SetAsString(QStringLiteral("Mía"));
    try {
        t.Post();
        ADD_FAILURE() << "sin error";
    } catch (const ErrorGrabacion& e) {
        EXPECT_EQ(e.Mensaje(), kMensajeBloqueo);
    }
    EXPECT_EQ(t.State(), dsEdit);
    otra.Commit();
    t.Post();
    EXPECT_EQ(t.State(), dsBrowse);
}

TEST_F(TablaBD, TransaccionDeSoloLecturaNoEdita) {
    fb::Transaction lectura(db_, fb::Transaction::Modo::SoloLectura);
    TTablaBD t(lectura, QStringLiteral("TURNO"));
    t.Open();
    EXPECT_FALSE(t.CanModify());
    EXPECT_THROW(t.Edit(), ErrorDatos);
}

TEST_F(TablaBD, NombresQueNoSonSimplesSeRechazan) {
    EXPECT_THROW(TTablaBD(tr_, QStringLiteral("TURNO; DROP TABLE X")), plataforma::Error);
    EXPECT_THROW(TTablaBD(tr_, QStringLiteral("TURNO"), {QStringLiteral("NO_EXISTE")}), plataforma::Error);
    EXPECT_THROW(TTablaBD(tr_, QStringLiteral("NO_EXISTE")), fb::Error);
}

}  // namespace
