#pragma once
// The print-form engine's data module TDMImpresion: one instance,
// DMImpresion, that each main program creates at start and keeps until it
// ends. It holds the layout tables the designer writes and the renderer
// reads, bound to whichever database the owner gives it.
#include <QObject>

class TDMImpresion : public QObject {
    Q_OBJECT
public:
    explicit TDMImpresion(QObject* propietario = nullptr);
    ~TDMImpresion() override;
};

extern TDMImpresion* DMImpresion;
