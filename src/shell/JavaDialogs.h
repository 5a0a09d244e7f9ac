#pragma once

#include "objects/HostDialogs.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace tovan {

// "New Java File": a package ("<no package>" first), a class name and the full path of the file to create.
// "Create File" is enabled only for a class name that is a Java identifier; "..." chooses the folder of a file
// without package.
class NewJavaFileDialog final : public QDialog
{
    Q_OBJECT

public:
    NewJavaFileDialog(const NewJavaFileRequest &request, QWidget *parent);
    NewJavaFileChoice choice() const { return m_choice; }

private:
    void update();
    void chooseFolder();

    const NewJavaFileRequest &m_request;
    NewJavaFileChoice m_choice;
    QComboBox *m_package;
    QLineEdit *m_className;
    QLineEdit *m_fullPath;
    QPushButton *m_browse;
    QPushButton *m_create;
};

// "Create Directory for Sub-Package": a parent package, the new name and the resulting folder.
class NewSubpackageDialog final : public QDialog
{
    Q_OBJECT

public:
    NewSubpackageDialog(const NewSubpackageRequest &request, QWidget *parent);
    NewSubpackageChoice choice() const;

private:
    void update();

    const NewSubpackageRequest &m_request;
    QComboBox *m_parent;
    QLineEdit *m_name;
    QLineEdit *m_path;
    QPushButton *m_create;
};

// Scripted answers: "=<package item>;<class name>" ("<no package>" for none), "=untitled", or "cancel".
std::optional<NewJavaFileChoice> newJavaFileFromAnswer(const NewJavaFileRequest &request, const QString &value);
// "=<parent item>;<name>".
std::optional<NewSubpackageChoice> subpackageFromAnswer(const NewSubpackageRequest &request, const QString &value);

} // namespace tovan
