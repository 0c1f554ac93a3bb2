/*
 * Sends each typed visit overload to visitObject with the pointer unchanged, so one method can
 * serve booleans, numbers, strings and containers alike. An array or dictionary arrives as a
 * single object; its elements are not walked here.
 */
#include "base/DataVisitor.h"

#include "base/__Array.h"
#include "base/__Bool.h"
#include "base/__Dictionary.h"
#include "base/__Double.h"
#include "base/__Float.h"
#include "base/__Integer.h"
#include "base/__String.h"

namespace e2d {

void DataVisitor::visit(const __Bool* p)
{
    visitObject(p);
}
void DataVisitor::visit(const __Integer* p)
{
    visitObject(p);
}
void DataVisitor::visit(const __Float* p)
{
    visitObject(p);
}
void DataVisitor::visit(const __Double* p)
{
    visitObject(p);
}
void DataVisitor::visit(const __String* p)
{
    visitObject(p);
}
void DataVisitor::visit(const __Array* p)
{
    visitObject(p);
}
void DataVisitor::visit(const __Dictionary* p)
{
    visitObject(p);
}

} // namespace e2d
