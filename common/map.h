// Ordered map on an unbalanced search tree, with its key comparators.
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

// Keys are unique under the comparator. The tree is never rebalanced: keys inserted
// in sorted order build a chain, which is fine for the few hundred entries kept here.
template<class Key, class Value, class Comparator = DefaultComparator<Key> >
class Map {
protected:
	struct Node {
		Node *_parent;
		Node *_left, *_right;
		Key _key;
		Value _value;
		Node() : _parent(nullptr), _left(nullptr), _right(nullptr), _key(), _value() {}
		Node(const Key &key, Node *parent) : _parent(parent), _left(nullptr), _right(nullptr), _key(key), _value() {}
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
		Node *node = findNode(_root, key);
		if (!node)
			return;

		Node *replacement;
		if (!node->_left) {
			replacement = node->_right;
		} else if (!node->_right) {
			replacement = node->_left;
		} else {
			// Hang the left subtree below the leftmost node of the right subtree.
			Node *leftmost = node->_right;
			while (leftmost->_left)
				leftmost = leftmost->_left;
			leftmost->_left = node->_left;
			node->_left->_parent = leftmost;
			replacement = node->_right;
		}

		Node *parent = node->_parent;
		if (replacement)
			replacement->_parent = parent;
		if (parent == _header)
			_root = replacement;
		else if (parent->_left == node)
			parent->_left = replacement;
		else
			parent->_right = replacement;

		delete node;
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
				return child;
			}
			node = child;
		}
	}

	void clearNodes(Node *node) {
		// Iterative post-order, so a long chain cannot exhaust the stack.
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
		// Pre-order, keeping an explicit path instead of recursing down a chain.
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
