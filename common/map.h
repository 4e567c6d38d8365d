// Ordered map on a red-black search tree, with its key comparators.
#ifndef COMMON_MAP_H
#define COMMON_MAP_H

#include "common/str.h"

#include <cassert>
#include <strings.h>

namespace Common {

// -1, 0 or 1 by the key type's operator< (byte order for strings).
template<class T>
struct DefaultComparator {
	int operator()(const T &x, const T &y) const {
		return (x < y) ? -1 : (y < x);
	}
};

// Strings compared with ASCII letters folded; configuration keys and domain names use it.
struct IgnoreCaseComparator {
	int operator()(const String &x, const String &y) const {
		return strcasecmp(x.c_str(), y.c_str());
	}
};

// Keys are unique under the comparator and iterated in ascending order. The tree is kept
// balanced (red-black), so a configuration file of sorted keys costs n log n to load, not
// n squared.
template<class Key, class Value, class Comparator = DefaultComparator<Key> >
class Map {
protected:
	struct Node {
		Node *_parent;
		Node *_left, *_right;
		Key _key;
		Value _value;
		bool _red;
		Node() : _parent(nullptr), _left(nullptr), _right(nullptr), _key(), _value(), _red(false) {}
		Node(const Key &key, Node *parent) : _parent(parent), _left(nullptr), _right(nullptr), _key(key), _value(), _red(true) {}
	};

	Node *_root;
	// Sentinel above the root: its parent is null, its left and right point to itself.
	Node *_header;

public:
	class const_iterator {
		friend class Map<Key, Value, Comparator>;
	protected:
		Node *_node;
		const_iterator(Node *node) : _node(node) {}

	public:
		const_iterator() : _node(nullptr) {}

		// The in-order successor; null (end()) after the last node.
		const_iterator &operator++() {
			if (!_node)
				return *this;
			if (_node->_right) {
				_node = _node->_right;
				while (_node->_left)
					_node = _node->_left;
			} else {
				Node *parent = _node->_parent;
				while (_node == parent->_right) {
					_node = parent;
					parent = parent->_parent;
				}
				if (_node->_right != parent)
					_node = parent;
			}
			if (_node->_parent == nullptr)
				_node = nullptr;
			return *this;
		}

		const Node &operator*() const {
			assert(_node != 0);
			return *_node;
		}
		const Node *operator->() const {
			assert(_node != 0);
			return _node;
		}
		bool operator==(const const_iterator &iter) const { return _node == iter._node; }
		bool operator!=(const const_iterator &iter) const { return _node != iter._node; }
	};

	Map() : _root(nullptr) {
		_header = new Node();
		_header->_left = _header->_right = _header;
	}

	Map(const Map &map) : _root(nullptr) {
		_header = new Node();
		_header->_left = _header->_right = _header;
		merge(map);
	}

	virtual ~Map() {
		clearNodes(_root);
		delete _header;
		_root = _header = nullptr;
	}

	Map &operator=(const Map &map) {
		if (this != &map) {
			clear();
			merge(map);
		}
		return *this;
	}

	// Finds the value of key, inserting a default-constructed one when missing.
	Value &operator[](const Key &key) {
		return findOrCreateNode(key)->_value;
	}

	const Value &operator[](const Key &key) const {
		Node *node = findNode(_root, key);
		assert(node != 0);
		return node->_value;
	}

	bool contains(const Key &key) const {
		return findNode(_root, key) != nullptr;
	}

	void remove(const Key &key) {
		Node *z = findNode(_root, key);
		if (!z)
			return;

		// The node that leaves its place, the one that takes it and that one's parent.
		Node *y = z;
		bool removedRed = y->_red;
		Node *x;
		Node *xParent;
		if (!z->_left) {
			x = z->_right;
			xParent = z->_parent;
			transplant(z, z->_right);
		} else if (!z->_right) {
			x = z->_left;
			xParent = z->_parent;
			transplant(z, z->_left);
		} else {
			y = z->_right;
			while (y->_left)
				y = y->_left;
			removedRed = y->_red;
			x = y->_right;
			if (y->_parent == z) {
				xParent = y;
			} else {
				xParent = y->_parent;
				transplant(y, y->_right);
				y->_right = z->_right;
				y->_right->_parent = y;
			}
			transplant(z, y);
			y->_left = z->_left;
			y->_left->_parent = y;
			y->_red = z->_red;
		}
		delete z;
		if (!removedRed)
			removeFixup(x, xParent);
	}

	void clear() {
		clearNodes(_root);
		_root = nullptr;
	}

	// Assigns every entry of map into this one, visiting node, left subtree, right subtree.
	void merge(const Map &map) {
		if (this != &map)
			mergeNodes(map._root);
	}

	bool isEmpty() const { return _root == nullptr; }

	const_iterator begin() const {
		Node *node = _root;
		if (node) {
			while (node->_left)
				node = node->_left;
		}
		return const_iterator(node);
	}

	const_iterator end() const {
		return const_iterator();
	}

protected:
	Node *findNode(Node *node, const Key &key) const {
		Comparator cmp;
		while (node) {
			int val = cmp(key, node->_key);
			if (val == 0)
				return node;
			node = (val < 0) ? node->_left : node->_right;
		}
		return nullptr;
	}

	Node *findOrCreateNode(const Key &key) {
		if (!_root) {
			_root = new Node(key, _header);
			_root->_red = false;
			return _root;
		}
		Comparator cmp;
		Node *node = _root;
		for (;;) {
			int val = cmp(key, node->_key);
			if (val == 0)
				return node;
			Node *&child = (val < 0) ? node->_left : node->_right;
			if (!child) {
				child = new Node(key, node);
				Node *created = child;
				insertFixup(created);
				return created;
			}
			node = child;
		}
	}

	static bool isRed(const Node *node) { return node && node->_red; }

	void rotateLeft(Node *x) {
		Node *y = x->_right;
		x->_right = y->_left;
		if (y->_left)
			y->_left->_parent = x;
		y->_parent = x->_parent;
		if (x->_parent == _header)
			_root = y;
		else if (x == x->_parent->_left)
			x->_parent->_left = y;
		else
			x->_parent->_right = y;
		y->_left = x;
		x->_parent = y;
	}

	void rotateRight(Node *x) {
		Node *y = x->_left;
		x->_left = y->_right;
		if (y->_right)
			y->_right->_parent = x;
		y->_parent = x->_parent;
		if (x->_parent == _header)
			_root = y;
		else if (x == x->_parent->_right)
			x->_parent->_right = y;
		else
			x->_parent->_left = y;
		y->_right = x;
		x->_parent = y;
	}

	// Puts v (maybe null) where u hangs.
	void transplant(Node *u, Node *v) {
		if (u->_parent == _header)
			_root = v;
		else if (u == u->_parent->_left)
			u->_parent->_left = v;
		else
			u->_parent->_right = v;
		if (v)
			v->_parent = u->_parent;
	}

	void insertFixup(Node *z) {
		while (z != _root && z->_parent->_red) {
			Node *p = z->_parent;
			Node *g = p->_parent; // a red node is never the root, so this is a node
			if (p == g->_left) {
				Node *uncle = g->_right;
				if (isRed(uncle)) {
					p->_red = uncle->_red = false;
					g->_red = true;
					z = g;
				} else {
					if (z == p->_right) {
						z = p;
						rotateLeft(z);
						p = z->_parent;
					}
					p->_red = false;
					g->_red = true;
					rotateRight(g);
				}
			} else {
				Node *uncle = g->_left;
				if (isRed(uncle)) {
					p->_red = uncle->_red = false;
					g->_red = true;
					z = g;
				} else {
					if (z == p->_left) {
						z = p;
						rotateRight(z);
						p = z->_parent;
					}
					p->_red = false;
					g->_red = true;
					rotateLeft(g);
				}
			}
		}
		_root->_red = false;
	}

	// x (maybe null) carries an extra black after a removal; parent is its parent.
	void removeFixup(Node *x, Node *parent) {
		while (x != _root && !isRed(x)) {
			if (x == parent->_left) {
				Node *w = parent->_right;
				if (isRed(w)) {
					w->_red = false;
					parent->_red = true;
					rotateLeft(parent);
					w = parent->_right;
				}
				if (!isRed(w->_left) && !isRed(w->_right)) {
					w->_red = true;
					x = parent;
					parent = x->_parent;
				} else {
					if (!isRed(w->_right)) {
						w->_left->_red = false;
						w->_red = true;
						rotateRight(w);
						w = parent->_right;
					}
					w->_red = parent->_red;
					parent->_red = false;
					if (w->_right)
						w->_right->_red = false;
					rotateLeft(parent);
					x = _root;
				}
			} else {
				Node *w = parent->_left;
				if (isRed(w)) {
					w->_red = false;
					parent->_red = true;
					rotateRight(parent);
					w = parent->_left;
				}
				if (!isRed(w->_left) && !isRed(w->_right)) {
					w->_red = true;
					x = parent;
					parent = x->_parent;
				} else {
					if (!isRed(w->_left)) {
						w->_right->_red = false;
						w->_red = true;
						rotateLeft(w);
						w = parent->_left;
					}
					w->_red = parent->_red;
					parent->_red = false;
					if (w->_left)
						w->_left->_red = false;
					rotateRight(parent);
					x = _root;
				}
			}
		}
		if (x)
			x->_red = false;
	}

	void clearNodes(Node *node) {
		// Iterative post-order: no recursion, whatever the size.
		while (node) {
			if (node->_left) {
				Node *left = node->_left;
				node->_left = nullptr;
				node = left;
			} else if (node->_right) {
				Node *right = node->_right;
				node->_right = nullptr;
				node = right;
			} else {
				Node *parent = node->_parent;
				delete node;
				node = (parent == _header) ? nullptr : parent;
			}
		}
	}

	void mergeNodes(const Node *node) {
		// Pre-order, climbing back through the parents instead of recursing.
		while (node) {
			(*this)[node->_key] = node->_value;
			if (node->_left) {
				node = node->_left;
			} else if (node->_right) {
				node = node->_right;
			} else {
				// Climb until a node whose right subtree is still unvisited.
				const Node *child = node;
				const Node *parent = node->_parent;
				while (parent->_parent != nullptr && (parent->_right == child || parent->_right == nullptr)) {
					child = parent;
					parent = parent->_parent;
				}
				node = (parent->_parent != nullptr) ? parent->_right : nullptr;
			}
		}
	}
};

} // End of namespace Common

#endif
