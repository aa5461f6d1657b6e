/*
 * Constructs a named list item from the name it is given.
 */
#include "foundation/XmlTreeNode.h"

XmlTreeNode::XmlTreeNode(const char* name) : name(name) {}
