/*
 * Uses one text as both the placeholder and the accessible name.
 */
#include "ui/SearchField.h"

SearchField::SearchField(const QString& placeholder, QWidget* parent) : QLineEdit(parent)
{
    setPlaceholderText(placeholder);
    setAccessibleName(placeholder);
    setClearButtonEnabled(true);
}
