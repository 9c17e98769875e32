select c.* from customer.db c where c."NAME" like 'C_h%' and c.born = '1996-01-15' -- comment
