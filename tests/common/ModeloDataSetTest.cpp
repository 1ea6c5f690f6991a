/*
 * Checks that TModeloDataSet, a Qt table model, mirrors a TClientDataSet while records are
 * inserted, sorted, edited, filtered and deleted. Changes travel both ways: the data set's
 * operations must reach every attached model, and setData must write into the data set and post.
 * Qt's model tester watches one model throughout the longest test. The others cover columns
 * defined by the caller and a data set destroyed before its model.
 */
#include "common/ClientDataSet.h"
#include "common/ModeloDataSet.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

using namespace datos;

namespace {

// The fields have to exist before CreateDataSet. With OCULTO hidden, the model's columns are 0
// CONSECUTIVO, 1 TEXTO, 2 CANTIDAD and 3 TOTAL, the numbers the tests use.
struct Lineas {
    Lineas() {
        ds.AddField(QStringLiteral("CONSECUTIVO"), ftInteger);
        ds.AddField(QStringLiteral("TEXTO"), ftString, 40);
        ds.AddField(QStringLiteral("CANTIDAD"), ftFloat);
        ds.AddField(QStringLiteral("OCULTO"), ftInteger).SetVisible(false);
        ds.AddField(QStringLiteral("TOTAL"), ftFloat, 0, fkCalculated);
        ds.OnCalcFields = [](TDataSet& d) {
            d.FieldByName(QStringLiteral("TOTAL")).SetAsFloat(d.FieldByName(QStringLiteral("CANTIDAD")).AsFloat() * 10);
        };
        ds.CreateDataSet();
    }
    TClientDataSet ds;
};

}  // namespace

// The model keeps Qt's rules (the tester checks every signal) through
// inserts, posts that move rows, filters, deletes and a closed data set.
TEST(ModeloDataSet, SigueAlConjuntoDeDatos) {
    Lineas l;
    TModeloDataSet modelo;
    // Fatal mode aborts the run at the first broken model rule.
    QAbstractItemModelTester tester(&modelo, QAbstractItemModelTester::FailureReportingMode::Fatal);
    modelo.SetDataSet(&l.ds);
    TModeloDataSet otro;  // a second view of the same data set
    otro.SetDataSet(&l.ds);
    EXPECT_EQ(modelo.columnCount(), 4);  // OCULTO is not shown
    EXPECT_EQ(modelo.headerData(1, Qt::Horizontal).toString(), QStringLiteral("TEXTO"));

    l.ds.AppendRecord({3, QStringLiteral("tres"), 3.0});
    l.ds.AppendRecord({1, QStringLiteral("uno"), 1.0});
    l.ds.Append();
    EXPECT_EQ(modelo.rowCount(), 3);  // the row being inserted shows
    l.ds.FieldByName(QStringLiteral("CONSECUTIVO")).SetAsInteger(2);
    l.ds.FieldByName(QStringLiteral("CANTIDAD")).SetAsFloat(2);
    // TOTAL is already 2 * 10 = 20 before Post, so calculated fields follow an edit in progress.
    EXPECT_EQ(modelo.data(modelo.index(2, 3)).toString(), QStringLiteral("20"));
    l.ds.Post();
    l.ds.SetIndexFieldNames(QStringLiteral("CONSECUTIVO"));
    EXPECT_EQ(modelo.data(modelo.index(0, 1)).toString(), QStringLiteral("uno"));
    EXPECT_EQ(otro.data(otro.index(2, 1)).toString(), QStringLiteral("tres"));

    // An edit that changes the key moves the row.
    l.ds.First();
    // Key 1 becomes 9, so the record goes from first to last. The cursor goes with it: RecNo
    // counts from one, hence 3 for model row 2.
    l.ds.Edit();
    l.ds.FieldByName(QStringLiteral("CONSECUTIVO")).SetAsInteger(9);
    l.ds.Post();
    EXPECT_EQ(modelo.data(modelo.index(2, 1)).toString(), QStringLiteral("uno"));
    EXPECT_EQ(l.ds.RecNo(), 3);

    // Edits through the model go through SetText and post.
    EXPECT_TRUE(modelo.setData(modelo.index(0, 2), QStringLiteral("1,500.5")));
    EXPECT_EQ(l.ds.State(), dsBrowse);
    EXPECT_EQ(l.ds.RecNo(), 1);
    EXPECT_EQ(modelo.data(modelo.index(0, 3)).toString(), QStringLiteral("15005"));
    QSignalSpy errores(&modelo, &TModeloDataSet::errorDatos);
    EXPECT_FALSE(modelo.setData(modelo.index(0, 2), QStringLiteral("mucho")));
    EXPECT_EQ(errores.count(), 1);
    EXPECT_FALSE(modelo.UltimoError().isEmpty());
    // Ends any edit the refused text left open, before the filter is applied.
    l.ds.Cancel();
    // TOTAL is calculated, so it cannot be edited.
    EXPECT_FALSE(modelo.flags(modelo.index(0, 3)) & Qt::ItemIsEditable);

    // Only key 2, with 1500.5, passes.
    l.ds.SetFilter(QStringLiteral("CANTIDAD > 1000"));
    l.ds.SetFiltered(true);
    EXPECT_EQ(modelo.rowCount(), 1);
    l.ds.SetFiltered(false);
    l.ds.Last();
    l.ds.Delete();
    EXPECT_EQ(modelo.rowCount(), 2);
    // While controls are disabled the model keeps its old count of 2; EnableControls makes it
    // catch up with the appended record.
    l.ds.DisableControls();
    l.ds.AppendRecord({5, QStringLiteral("cinco"), 5.0});
    EXPECT_EQ(modelo.rowCount(), 2);
    l.ds.EnableControls();
    EXPECT_EQ(modelo.rowCount(), 3);
    l.ds.Close();
    EXPECT_EQ(modelo.rowCount(), 0);
}

TEST(ModeloDataSet, ColumnasPropias) {
    Lineas l;
    TModeloDataSet modelo;
    modelo.SetDataSet(&l.ds);
    TColumna texto;
    texto.FieldName = QStringLiteral("TEXTO");
    texto.Titulo = QStringLiteral("DESCRIPCIÓN");
    texto.Ancho = 330;
    TColumna cantidad;
    cantidad.FieldName = QStringLiteral("CANTIDAD");
    cantidad.ReadOnly = true;
    // The list replaces the columns taken from the fields, so column numbers now follow its order.
    modelo.SetColumnas({texto, cantidad});
    l.ds.AppendRecord({1, QStringLiteral("uno"), 1.5});
    EXPECT_EQ(modelo.columnCount(), 2);
    EXPECT_EQ(modelo.headerData(0, Qt::Horizontal).toString(), QStringLiteral("DESCRIPCIÓN"));
    EXPECT_TRUE(modelo.flags(modelo.index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_FALSE(modelo.flags(modelo.index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_EQ(modelo.data(modelo.index(0, 1), Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
    // Qt::UserRole gives the value itself, not its display text.
    EXPECT_EQ(modelo.data(modelo.index(0, 1), Qt::UserRole).toDouble(), 1.5);
}

// A model whose data set goes away shows nothing and stays usable.
TEST(ModeloDataSet, ConjuntoQueDesaparece) {
    // Declared outside the block so that it outlives the data set.
    TModeloDataSet modelo;
    {
        Lineas l;
        l.ds.AppendRecord({1, QStringLiteral("uno"), 1.0});
        modelo.SetDataSet(&l.ds);
        EXPECT_EQ(modelo.rowCount(), 1);
    }
    EXPECT_EQ(modelo.DataSet(), nullptr);
    EXPECT_EQ(modelo.rowCount(), 0);
    EXPECT_FALSE(modelo.data(modelo.index(0, 0)).isValid());
}
