// File-system nodes: files and folders by path, shared handles and folder listings.
#include "common/fs.h"


#include <strings.h>

bool AbstractFilesystemNode::operator<(const AbstractFilesystemNode &other) const {
	if (isDirectory() && !other.isDirectory())
		return true;
	if (!isDirectory() && other.isDirectory())
		return false;
	return strcasecmp(displayName().c_str(), other.displayName().c_str()) < 0;
}

void FSList::sort() {
	const int n = size();
	for (int i = 0; i < n - 1; i++) {
		int smallest = i;
		for (int j = i + 1; j < n; j++) {
			if ((*this)[j] < (*this)[smallest])
				smallest = j;
		}
		if (smallest != i) {
			FilesystemNode tmp = (*this)[i];
			(*this)[i] = (*this)[smallest];
			(*this)[smallest] = tmp;
		}
	}
}

FilesystemNode::FilesystemNode(AbstractFilesystemNode *realNode) : _realNode(realNode), _refCount(new int(1)) {}

FilesystemNode::FilesystemNode(const FilesystemNode &node)
    : AbstractFilesystemNode(), _realNode(node._realNode), _refCount(node._refCount) {
	++(*_refCount);
}

FilesystemNode &FilesystemNode::operator=(const FilesystemNode &node) {
	// Count the other first, so that assigning a node to itself keeps it alive.
	++(*node._refCount);
	release();
	_realNode = node._realNode;
	_refCount = node._refCount;
	return *this;
}

FilesystemNode::~FilesystemNode() {
	release();
}

void FilesystemNode::release() {
	if (--(*_refCount) <= 0) {
		delete _refCount;
		delete _realNode;
	}
}

FilesystemNode FilesystemNode::getParent() const {
	AbstractFilesystemNode *node = _realNode->parent();
	if (!node)
		return *this;
	return FilesystemNode(node);
}

// Nothing here may default-construct a node (no FSList copies or growth): that needs the
// back end, and common links without one.
FSList FilesystemNode::listDir(ListMode mode) const {
	return _realNode->listDir(mode);
}
