// Loading a returned invoice into the capture sets on a started till's
// station file: the payment text, the header, the complete and the partial
// line mapping, the kit components and a cancelled partial dialog.
#include "till/returns/CargaDevolucion.h"

#include "tests/till/core/CajaPrueba.h"

#include <cmath>

namespace {

TEST(TextoFormasPago, OrdenYNombres) {
    std::array<QString, 8> nombres{QStringLiteral("Contado"), QStringLiteral("Débito")};
    std::array<QString, 8> vacios{};
    struct Caso {
        QList<int> modalidades;
        bool conNombres;
        QString esperado;
    } casos[] = {
        // Cash after another means starts the text again.
        {{2, 1}, false, QStringLiteral("- Efectivo")},
        {{1, 2}, false, QStringLiteral("- Efectivo\r- Tarjeta débito")},
        {{1, 2}, true, QStringLiteral("- Contado\r- Débito")},
        {{1, 8, 7}, false, QStringLiteral("- Efectivo\r- Vales\r- Abonos Separación")},
        {{}, false, QString()},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(TextoFormasPago(c.modalidades, c.conNombres ? nombres : vacios), c.esperado);
}

TEST(AjustarADevolver, TopeYPisoYKit) {
    struct Caso {
        double escrito, saldo;
        const char* tipo;
        double queda;
        bool avisoKit;
    } casos[] = {
        {5, 3, "N", 3, false}, {-2, 3, "N", 0, false}, {2, 3, "N", 2, false},
        {1, 3, "K", 3, true},  {0, 2, "K", 2, true},
    };
    for (const Caso& c : casos) {
        datos::TClientDataSet ds;
        DefinirCdsDevolucion(ds);
        ds.Append();
        ds.FieldByName(QStringLiteral("SALDO")).SetAsFloat(c.saldo);
        ds.FieldByName(QStringLiteral("TIPO")).SetAsString(QString::fromLatin1(c.tipo));
        ds.FieldByName(QStringLiteral("ADEVOLVER")).SetAsFloat(c.escrito);
        const QString aviso = AjustarADevolver(ds);
        EXPECT_EQ(ds.State(), datos::dsBrowse);
        EXPECT_DOUBLE_EQ(ds.FieldByName(QStringLiteral("ADEVOLVER")).AsFloat(), c.queda) << c.escrito;
        EXPECT_EQ(aviso, c.avisoKit ? kMensajeKitParcial : QString()) << c.escrito;
    }
}

class CargaDevolucion : public prueba::CajaIniciada {
protected:
    void SetUp() override {
        CajaIniciada::SetUp();
        if (HasFatalFailure())
            return;
        DatosAlmacen = TAlmacen{};
        captura_.LeerConsecutivo = [] { return QStringLiteral("1"); };
        captura_.Crear();
        captura_.NuevoDocumento();
        Estacion(
            QStringLiteral("INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, CLASIFICACION, NOMBRE, TIPO, REFERENCIA) "
                           "VALUES (9001, 1, 1, 'JABON', 'N', 'REF-J')"));
        Estacion(
            QStringLiteral("INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, CLASIFICACION, NOMBRE, TIPO) "
                           "VALUES (9002, 1, 1, 'KIT A', 'K')"));
        Estacion(
            QStringLiteral("INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, CLASIFICACION, NOMBRE, TIPO) "
                           "VALUES (9003, 1, 1, 'KIT B', 'K')"));
        Estacion(QStringLiteral("INSERT INTO USUARIO (CODIGO, NOMBRES, APELLIDOS) VALUES (901, 'LUIS', 'PAZ')"));
        Estacion(
            QStringLiteral("INSERT INTO CLIENTE (IDENTIFICACION, NOMBRES, APELLIDOS, BUSINESS_NAME) "
                           "VALUES ('7001', 'ANA', 'RIOS', 'RIOS SAS')"));
        Estacion(QStringLiteral(
            "INSERT INTO MOVIMIENTOM (ALMACEN, NUMERO_FACTURA, CAJA, TURNO, USUARIO, VENDEDOR, "
            "CLIENTE, TIPO_FACTURA, PORC_AUTORETECREE) VALUES (1, 'F-7', 1, 1, 1, 901, '7001', 1, 0.4)"));
        // 1: 3 soaps worth 300; 2 and 3: two kits; 4: a line of class 3; 5: a
        // line of quantity 0; 6: soap already returned in part (1 of 2).
        Linea(1, 9001, 1, 3, 300, "VALOR_IVA, VALOR_DESCUENTO, VALOR_BASE, VALOR_RETEICA", "57, 30, 243, 3");
        Linea(2, 9002, 1, 1, 50);
        Linea(3, 9003, 1, 1, 80);
        Linea(4, 5, 0, 1, 0, "CLASE_CONCEPTO", "3");
        Linea(5, 9001, 1, 0, 10);
        Linea(6, 9001, 1, 2, 40);
        Estacion(
            QStringLiteral("INSERT INTO DEV_PARCIAL (DEP_NUMERO_FACTURA, DEP_TIPO_FACTURA, DEP_CONSECUTIVO, "
                           "DEP_CODIGO, DEP_SUBCODIGO, DEP_CANTIDAD) VALUES ('F-7', 1, 6, 9001, 1, 1)"));
        for (int m : {1, 2})
            for (int c : {1, 2})
                Estacion(
                    QStringLiteral("INSERT INTO MOVIMIENTO_KIT (ALMACEN, NUMERO_FACTURA, TIPO_FACTURA, "
                                   "CONSECUTIVO_M, CONSECUTIVO_KIT, CODIGO_CONCEPTO, CANTIDAD, VALOR_BASE, "
                                   "VALOR_DESCUENTO, TARIFA_IVA) VALUES (1, 'F-7', 1, %1, %2, 9001, 2, 20, 5, 19.6)")
                        .arg(m + 1)
                        .arg(c));
        Estacion(
            QStringLiteral("INSERT INTO MOVIMIENTO_MODPAGOS (ALMACEN, NUMERO_FACTURA, TIPO_FACTURA, ITEM, "
                           "MODALIDAD_PAGO) VALUES (1, 'F-7', 1, 1, 1)"));
        Estacion(
            QStringLiteral("INSERT INTO MOVIMIENTO_MODPAGOS (ALMACEN, NUMERO_FACTURA, TIPO_FACTURA, ITEM, "
                           "MODALIDAD_PAGO) VALUES (1, 'F-7', 1, 2, 2)"));
        carga_ = std::make_unique<TCargaFactura>(dm_->IBDtbEstacion, captura_);
        carga_->Factura.Numero = QStringLiteral("F-7");
        carga_->Factura.Tipo = 1;
        carga_->Factura.Fecha = QDate(2026, 12, 1);
        carga_->Factura.FechaTimbrado = QStringLiteral("2026-12-01");
        carga_->FechaElegida = QDate(2026, 12, 1);
        carga_->PosicionMotivo = 2;
        carga_->TextoMotivo = QStringLiteral("Producto dañado");
    }
    void TearDown() override {
        carga_.reset();
        CajaIniciada::TearDown();
    }
    void Linea(int consecutivo, int codigo, int subcodigo, double cantidad, double total, const char* otros = nullptr,
               const char* valores = nullptr) {
        Estacion(QStringLiteral("INSERT INTO MOVIMIENTOD (ALMACEN, NUMERO_FACTURA, TIPO_FACTURA, CONSECUTIVO, "
                                "CODIGO_CONCEPTO, SUBCODIGO, TEXTO, CANTIDAD, VALOR_TOTAL, VALOR_TOTAL_CAPTURA%1) "
                                "VALUES (1, 'F-7', 1, %2, %3, %4, 'L%2', %5, %6, %6%7)")
                     .arg(otros ? QStringLiteral(", ") + QString::fromLatin1(otros) : QString())
                     .arg(consecutivo)
                     .arg(codigo)
                     .arg(subcodigo)
                     .arg(cantidad)
                     .arg(total)
                     .arg(valores ? QStringLiteral(", ") + QString::fromLatin1(valores) : QString()));
    }
    // The capture line whose origin (partial) or own consecutive is n.
    bool IrA(int n, const char* campo = "CONSECUTIVO") {
        datos::TClientDataSet& d = captura_.CdsDetalle;
        for (d.First(); !d.Eof(); d.Next())
            if (d.FieldByName(QString::fromLatin1(campo)).AsInteger() == n)
                return true;
        return false;
    }
    double D(const char* campo) { return captura_.CdsDetalle.FieldByName(QString::fromLatin1(campo)).AsFloat(); }
    QString T(datos::TDataSet& ds, const char* campo) { return ds.FieldByName(QString::fromLatin1(campo)).AsString(); }

    TCapturaVenta captura_;
    std::unique_ptr<TCargaFactura> carga_;
};

TEST_F(CargaDevolucion, CompletaConEncabezado) {
    carga_->CufeDigitado = QStringLiteral("CUFE-TECLEADO");
    ASSERT_TRUE(carga_->Cargar());
    datos::TClientDataSet& m = captura_.CdsMaestro;
    EXPECT_EQ(m.FieldByName(QStringLiteral("VENDEDOR")).AsInteger(), 901);
    EXPECT_EQ(T(m, "NOMBRECOMPLETO"), QStringLiteral("ANA RIOS"));
    EXPECT_EQ(T(m, "NOMBRE_VENDEDOR"), QStringLiteral("LUIS PAZ"));
    EXPECT_EQ(carga_->Etiquetas.Vendedor, QStringLiteral("Vendedor: LUIS PAZ"));
    EXPECT_EQ(carga_->Etiquetas.Documento, QStringLiteral("Devolución"));
    EXPECT_EQ(T(m, "BUSINESS_NAME"), QStringLiteral("RIOS SAS"));
    EXPECT_DOUBLE_EQ(m.FieldByName(QStringLiteral("PORCREE")).AsFloat(), 0.4);
    for (const char* c : {"DOC_ORIGEN", "NUMERO_FACTURA", "NUMERO_FACTURA_DEVBONO"})
        EXPECT_EQ(T(m, c), QStringLiteral("F-7")) << c;
    EXPECT_EQ(T(m, "CUFE_ORIGEN"), QStringLiteral("CUFE-TECLEADO"));
    EXPECT_EQ(T(m, "VALOR_CUFE"), QStringLiteral("CUFE-TECLEADO"));
    EXPECT_EQ(T(m, "OPERATION_TYPE"), QStringLiteral("20"));
    EXPECT_EQ(T(m, "DOCUMENTO_REFERENCIA"), QStringLiteral("F-7 2026-12-01"));
    EXPECT_EQ(T(m, "DEVOLUCION_DESC"), QStringLiteral("Producto dañado"));
    EXPECT_EQ(m.FieldByName(QStringLiteral("DEVOLUCION_TAG")).AsInteger(), 2);
    EXPECT_EQ(T(m, "CADENA_FPAGO_DEV"), QStringLiteral("- Efectivo\r- Tarjeta débito"));
    EXPECT_EQ(captura_.FacturaOrigen, QStringLiteral("F-7"));
    EXPECT_EQ(captura_.TipoFacturaOrigen, 1);
    EXPECT_FALSE(captura_.MarcaDevolucionParcial);

    EXPECT_EQ(captura_.CdsDetalle.RecordCount(), 6);
    ASSERT_TRUE(IrA(1));
    EXPECT_DOUBLE_EQ(D("CANTIDAD"), -3);
    EXPECT_DOUBLE_EQ(D("VR_UNITARIO"), 100);
    EXPECT_DOUBLE_EQ(D("VR_TOTAL"), -300);
    EXPECT_DOUBLE_EQ(D("VR_IVA"), -57);
    EXPECT_DOUBLE_EQ(D("VR_BASE"), -243);
    EXPECT_EQ(T(captura_.CdsDetalle, "MARCA_DEV"), QStringLiteral("N"));
    EXPECT_EQ(T(captura_.CdsDetalle, "REFERENCIA"), QStringLiteral("REF-J"));
    EXPECT_EQ(T(captura_.CdsDetalle, "FIRME"), QStringLiteral("S"));
    ASSERT_TRUE(IrA(4));
    EXPECT_TRUE(captura_.CdsDetalle.FieldByName(QStringLiteral("CANTIDAD")).IsNull());
    EXPECT_TRUE(captura_.CdsDetalle.FieldByName(QStringLiteral("VR_TOTAL")).IsNull());
    ASSERT_TRUE(IrA(5));
    EXPECT_DOUBLE_EQ(D("VR_UNITARIO"), 0);
    ASSERT_TRUE(IrA(6));
    EXPECT_DOUBLE_EQ(D("CANTIDAD"), -1);  // the balance left
    // Both kits returned: all four components, negated.
    EXPECT_EQ(captura_.CdsKit.RecordCount(), 4);
    captura_.CdsKit.First();
    EXPECT_DOUBLE_EQ(captura_.CdsKit.FieldByName(QStringLiteral("CANTIDAD")).AsFloat(), -2);
    EXPECT_DOUBLE_EQ(captura_.CdsKit.FieldByName(QStringLiteral("VR_BRUTO")).AsFloat(), -25);
    EXPECT_DOUBLE_EQ(captura_.CdsKit.FieldByName(QStringLiteral("TF_IVA")).AsFloat(), 19);
}

TEST_F(CargaDevolucion, ParcialPorUnidadYKitDevuelto) {
    carga_->ModoDevolucion = 2;
    carga_->Factura.CufeOrigen = QStringLiteral("CUFE-GUARDADO");
    carga_->CufeDigitado = QStringLiteral("OTRO");
    carga_->DialogoParcial = [](datos::TClientDataSet& ds) {
        for (ds.First(); !ds.Eof(); ds.Next()) {
            const int n = ds.FieldByName(QStringLiteral("CONSECUTIVO")).AsInteger();
            // 1 of 3 soaps, the first kit only, the whole balance of line 6.
            const double a = n == 1 ? 1 : n == 2 ? 1 : n == 6 ? ds.FieldByName(QStringLiteral("SALDO")).AsFloat() : 0;
            ds.Edit();
            ds.FieldByName(QStringLiteral("ADEVOLVER")).SetAsFloat(a);
            ds.Post();
        }
        return true;
    };
    ASSERT_TRUE(carga_->Cargar());
    EXPECT_EQ(T(captura_.CdsMaestro, "CUFE_ORIGEN"), QStringLiteral("CUFE-GUARDADO"));
    EXPECT_EQ(captura_.CdsDetalle.RecordCount(), 3);
    ASSERT_TRUE(IrA(1, "CONSECUTIVO_ORIGEN"));
    EXPECT_DOUBLE_EQ(D("CANTIDAD"), -1);
    EXPECT_DOUBLE_EQ(D("VR_UNITARIO"), 100);
    EXPECT_DOUBLE_EQ(D("VR_TOTAL"), -100);
    EXPECT_DOUBLE_EQ(D("VR_BRUTO"), -100);
    EXPECT_DOUBLE_EQ(D("VR_IVA"), -19);
    EXPECT_DOUBLE_EQ(D("VR_DESCUENTO"), -10);
    EXPECT_DOUBLE_EQ(D("VR_BASE"), -81);
    EXPECT_DOUBLE_EQ(D("VR_RETEICA"), -1);
    EXPECT_EQ(T(captura_.CdsDetalle, "MARCA_DEV"), QStringLiteral("N"));
    EXPECT_TRUE(captura_.CdsDetalle.FieldByName(QStringLiteral("TF_RETEICA")).IsNull());
    ASSERT_TRUE(IrA(6, "CONSECUTIVO_ORIGEN"));
    EXPECT_EQ(T(captura_.CdsDetalle, "MARCA_DEV"), QStringLiteral("S"));
    EXPECT_TRUE(captura_.MarcaDevolucionParcial);
    EXPECT_EQ(captura_.DiaOrigen, QStringLiteral("011226"));
    // Only the components of the kit returned (line 2).
    EXPECT_EQ(captura_.CdsKit.RecordCount(), 2);
    for (captura_.CdsKit.First(); !captura_.CdsKit.Eof(); captura_.CdsKit.Next())
        EXPECT_EQ(captura_.CdsKit.FieldByName(QStringLiteral("CONSECUTIVO_M")).AsInteger(), 2);
}

TEST_F(CargaDevolucion, ParcialCanceladoNoCarga) {
    carga_->ModoDevolucion = 2;
    carga_->TieneDevParcial = true;
    QList<double> propuestos;
    carga_->DialogoParcial = [&propuestos](datos::TClientDataSet& ds) {
        for (ds.First(); !ds.Eof(); ds.Next())
            propuestos << ds.FieldByName(QStringLiteral("ADEVOLVER")).AsFloat();
        return false;
    };
    EXPECT_FALSE(carga_->Cargar());
    // With earlier partial returns each row proposes its balance.
    EXPECT_EQ(propuestos, (QList<double>{3, 1, 1, 1, 0, 1}));
    EXPECT_EQ(captura_.CdsDetalle.RecordCount(), 0);
    EXPECT_EQ(captura_.CdsKit.RecordCount(), 0);
    EXPECT_FALSE(captura_.MarcaDevolucionParcial);
}

TEST_F(CargaDevolucion, LeerCampoPorCodigo) {
    EXPECT_EQ(carga_->LeerCampoPorCodigo(901, QStringLiteral("NOMBRES"), QStringLiteral("USUARIO")),
              QStringLiteral("LUIS"));
    EXPECT_EQ(carga_->LeerCampoPorCodigo(999, QStringLiteral("NOMBRES"), QStringLiteral("USUARIO")), QString());
    EXPECT_THROW(carga_->LeerCampoPorCodigo(901, QStringLiteral("NOMBRES FROM USUARIO --"), QStringLiteral("USUARIO")),
                 plataforma::Error);
}

}  // namespace
